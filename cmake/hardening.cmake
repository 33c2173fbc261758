# Hardened programs, as Debian builds its packages: uptime reads logs
# brought from other computers and eventlog-rpc what a server answers, so a
# fault the tests miss is to stop the program, not to serve an attacker.
# The flags are what dpkg-buildflags adds for DEB_BUILD_MAINT_OPTIONS=
# hardening=+all on this system and architecture, asked of it at configure
# time; the sanitizer and fuzzing builds keep their own and do not ask.
option(UPTIME_HARDEN "Build hardened with the flags of dpkg-buildflags (Linux)" OFF)
if(NOT UPTIME_HARDEN OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "UPTIME_HARDEN takes its flags from dpkg-buildflags (Debian package dpkg-dev), "
                      "which is missing: install it, or configure with -DUPTIME_HARDEN=OFF")
endif()

# The words of dpkg-buildflags' FLAGS (CFLAGS, LDFLAGS...) with every
# hardening feature on that are not there with all off: the optimisation,
# debugging and path flags it gives either way are the build type's business.
function(dpkg_hardening_flags out flags)
  foreach(setting on off)
    if(setting STREQUAL "on")
      set(features +all)
    else()
      set(features -all)
    endif()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${features} ${DPKG_BUILDFLAGS} --get ${flags}
      OUTPUT_VARIABLE words OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(${setting} UNIX_COMMAND "${words}")
  endforeach()
  foreach(word IN LISTS off)
    list(REMOVE_ITEM on ${word})
  endforeach()
  set(${out} ${on} PARENT_SCOPE)
endfunction()

dpkg_hardening_flags(hardening_cppflags CPPFLAGS)
dpkg_hardening_flags(hardening_cflags CFLAGS)
dpkg_hardening_flags(hardening_cxxflags CXXFLAGS)
dpkg_hardening_flags(hardening_ldflags LDFLAGS)

# dpkg 1.22 added stack clash protection and branch protection to
# hardening=+all; an older dpkg (Debian 12's) knows neither, and they are
# taken from the compiler as the newer one gives them, where it has them.
execute_process(COMMAND ${DPKG_BUILDFLAGS} --query-features hardening
                OUTPUT_VARIABLE dpkg_features COMMAND_ERROR_IS_FATAL ANY)
include(CheckCXXCompilerFlag)
set(newer_features)
if(NOT dpkg_features MATCHES "Feature: stackclash")
  check_cxx_compiler_flag(-fstack-clash-protection UPTIME_HAS_STACK_CLASH_PROTECTION)
  if(UPTIME_HAS_STACK_CLASH_PROTECTION)
    list(APPEND newer_features -fstack-clash-protection)
  endif()
endif()
if(NOT dpkg_features MATCHES "Feature: branch")
  check_cxx_compiler_flag(-fcf-protection UPTIME_HAS_CF_PROTECTION)
  check_cxx_compiler_flag(-mbranch-protection=standard UPTIME_HAS_BRANCH_PROTECTION)
  if(UPTIME_HAS_CF_PROTECTION)
    list(APPEND newer_features -fcf-protection)
  elseif(UPTIME_HAS_BRANCH_PROTECTION)
    list(APPEND newer_features -mbranch-protection=standard)
  endif()
endif()
list(APPEND hardening_cflags ${newer_features})
list(APPEND hardening_cxxflags ${newer_features})

# The linker marks an x86 program fit for shadow stacks and indirect branch
# tracking only if every object linked in is marked. On Debian 12 libc.so.6,
# the C++ runtime and our own code are, but the C library's start files
# (Scrt1.o, crti.o, crtn.o) and the archives of FLTK and libdeflate are
# not: built before dpkg asked for -fcf-protection. Their code is plain
# calls and returns, fit for shadow stacks; the branch tracking they lack
# is one Linux does not enforce for programs. So the marks are set.
if(hardening_cxxflags MATCHES "-fcf-protection")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk" UPTIME_HAS_CET_MARKS)
  if(UPTIME_HAS_CET_MARKS)
    list(APPEND hardening_ldflags -Wl,-z,ibt,-z,shstk)
  endif()
endif()

# Position-independent programs, which dpkg leaves to Debian's compiler
# (it builds them by default), asked for here for any compiler.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(${hardening_cppflags} "$<$<COMPILE_LANGUAGE:C>:${hardening_cflags}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${hardening_cxxflags}>")
add_link_options(${hardening_ldflags})
message(STATUS "Hardened with: ${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags}")
