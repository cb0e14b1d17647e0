loaded_from = "disk"
