# SPDX-License-Identifier: MIT
# The environment of the tests under ThreadSanitizer, sourced with the
# project's folder as $1: any report ends the test with a failure, the
# suppressions of the text and drawing libraries (tsan.supp), and glib's
# slice allocator out of the way (see tsan.supp).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$1/tests/threads/tsan.supp"
export G_SLICE=always-malloc
