before_error = "ran"
error("stopped here")
after_error = "never"
