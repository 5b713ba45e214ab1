# Read by cpack before it makes the package. Every time in the package (its
# files', its members') is SOURCE_DATE_EPOCH when that is set, so the package
# is the same file whenever it is made from the same commit. A packager's own
# value wins; otherwise it is the time of the commit the tree is at.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_TAVRENNE_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time
                    OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status
                    ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    else()
        message(WARNING "The source tree is not a git checkout: the package carries the time it was made. "
                        "Set SOURCE_DATE_EPOCH to make it reproducible.")
    endif()
endif()
