# Fuzzing, after the build and the tests: the definitions fuzz target for a
# bounded time. It runs every seed first; any crash, leak, undefined behaviour
# or broken property makes fuzz/run_fuzzer.sh exit non-zero and fails CI. The
# input that did it is left in build/fuzz/artifacts/ (keep it as a CI artifact).
fuzz/run_fuzzer.sh 90
