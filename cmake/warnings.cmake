# Every target links vl_warnings, so one place decides how strict the build is.
add_library(vl_warnings INTERFACE)
if(MSVC)
  target_compile_options(vl_warnings INTERFACE /W4 $<$<BOOL:${VL_WERROR}>:/WX>)
else()
  target_compile_options(vl_warnings INTERFACE -Wall -Wextra -Wshadow
                         $<$<BOOL:${VL_WERROR}>:-Werror>)
endif()
if(VL_SANITIZE)
  target_compile_options(vl_warnings INTERFACE -fsanitize=address,undefined
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vl_warnings INTERFACE -fsanitize=address,undefined)
endif()
