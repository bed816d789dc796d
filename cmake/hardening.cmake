# The hardening a distribution expects of a program it ships (Debian's dpkg-buildflags with
# hardening=+all): fortified libc calls, the stack protector, a position-independent program
# and a read-only GOT (full RELRO, bound at start). It is for the Linux program only: the Windows
# build uses its own toolchain's defaults, and the sanitizer and fuzzer builds leave it out, as
# fortified calls get in the way of AddressSanitizer's own checks.
option(VL_HARDEN "Harden the Linux build (fortify, stack protector, PIE, full RELRO)" ON)
if(VL_HARDEN AND UNIX AND NOT APPLE AND NOT VL_SANITIZE AND NOT VL_BUILD_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # _FORTIFY_SOURCE needs optimisation; a compiler that already sets it must not warn.
  target_compile_options(vl_warnings INTERFACE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong)
  # Qt wants its users compiled with -fPIC (Qt adds it), which links into a PIE as well.
  target_link_options(vl_warnings INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>"
    LINKER:-z,relro LINKER:-z,now)
endif()
