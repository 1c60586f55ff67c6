# The test that stands for the tests left out at configure time.
message(FATAL_ERROR "Tests were left out for lack of their tools. Install "
                    "these packages and configure again: ${MISSING}")
