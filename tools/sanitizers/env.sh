# Sourced by the scripts that run programs of the sanitizer build (build-fuzz):
# every report ends the program with a failure; leaks are reported at exit.
#
# intercept_tls_get_addr=0: the sanitizer runtime of this clang mistakes some
# blocks of dynamic thread-local storage for the layout of an old C library
# and reads past them, which now and then crashes the leak checker itself
# ("Tracer caught signal 11") on a program that leaks nothing.
here_sanitizers="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here_sanitizers/ubsan-luabind.supp"
export LSAN_OPTIONS="suppressions=$here_sanitizers/lsan-system.supp:print_suppressions=0"
