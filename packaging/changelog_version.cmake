# The package's version, read from the newest entry of packaging/changelog
# (its first line, "tlm-ibbs (3.0.1) unstable; urgency=medium"), the one
# place it is set: the project's version, every program's --version and
# the package's Version field follow it.
#
#   tlm_changelog_version(FILE VERSION_VAR NUMBERS_VAR)
#
# sets VERSION_VAR to the version as the changelog writes it (3.0.1, or
# 3.0.1-2 with a Debian revision) and NUMBERS_VAR to its MAJOR.MINOR.PATCH
# (3.0.1), which project() takes. A first line of any other form stops
# the configuration, naming the file and the form it needs.
#
# Also runs as a script, printing the version:
#   cmake -DCHANGELOG=packaging/changelog -P packaging/changelog_version.cmake
function(tlm_changelog_version file version_var numbers_var)
  # file(READ), not file(STRINGS): the line's ";" must stay a character,
  # not become a list's separator.
  file(READ "${file}" text LIMIT 512)
  string(REGEX REPLACE "\n.*" "" first "${text}")
  if(NOT first MATCHES
     "^tlm-ibbs \\((([0-9]+)\\.([0-9]+)\\.([0-9]+)(-[0-9A-Za-z.+~]+)?)\\) [a-z-]+; urgency=[a-z]+$")
    message(FATAL_ERROR
      "${file}: the first line must start the newest entry as "
      "\"tlm-ibbs (MAJOR.MINOR.PATCH) unstable; urgency=medium\" "
      "(a Debian revision -N may follow the version), not \"${first}\"")
  endif()
  set(${version_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${numbers_var} "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED CHANGELOG)
  tlm_changelog_version("${CHANGELOG}" version numbers)
  message("${version} ${numbers}")
endif()
