# Sourced first by the scripts that start Wine programs (not run). Wine maps a page of its own at
# a fixed address in every new process (the shared user data); with the kernel's address-space
# randomization something else now and then sits there already, and the program fails at its
# start ("failed to map the shared user data: c0000018"), at random. The calling script starts
# again with the randomization off for itself and all it starts, where the system allows it.
if [ -z "${ZEPH_FIXED_LAYOUT:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  export ZEPH_FIXED_LAYOUT=1
  exec setarch "$(uname -m)" -R bash "$0" "$@"
fi
