# Run by CPack once every component is installed into its staging folder, before the packages
# are made: strips the programs as Debian's tools do, the symbols and the sections no program
# needs at run time (.comment, .note) included.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER files INCLUDE REGEX "/bin/[^/]+$")
foreach(program IN LISTS files)
    execute_process(
        COMMAND "${CPACK_TOVRIK_STRIP}" --remove-section=.comment --remove-section=.note
                --strip-unneeded "${program}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
