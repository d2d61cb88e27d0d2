# The C++ runtime linked into a target instead of loaded when it starts.
#
# The device tool runs once per command and the device's programs once per start, so their
# start is much of what they cost: the dynamic loader's work on libstdc++ (mapping it, relocating
# it, binding its symbols) takes about as long as a bare process's whole start, and a static
# runtime brings only the parts a program uses, resolved when it is linked. A shared library
# built so (the client library, a device library) keeps the archives it links, the runtime among
# them, to itself (--exclude-libs ALL), so that a program linked with it never binds to its copy
# in place of its own.
#
# Not for the sanitizer build: AddressSanitizer's run-time interposes the C++ runtime's
# allocation and exception functions as the shared libstdc++ provides them, and the sanitizer
# build keeps that runtime so that every allocation passes through it. Nor for a target that
# links a shared C++ library such as libbenchmark.so or libcpp-httplib.so: that library brings
# the shared runtime, and two runtimes in one process (two copies of the streams', the locale's
# and the exception handling's state) would meet at every call between them.
#
#   static_cxx_runtime(target)
if(TAPDOCK_SANITIZE)
  set(TAPDOCK_STATIC_CXX_RUNTIME_DEFAULT OFF)
else()
  set(TAPDOCK_STATIC_CXX_RUNTIME_DEFAULT ON)
endif()
option(TAPDOCK_STATIC_CXX_RUNTIME "Link the C++ runtime into the device tool and the device programs"
  ${TAPDOCK_STATIC_CXX_RUNTIME_DEFAULT})

function(static_cxx_runtime TARGET)
  if(NOT TAPDOCK_STATIC_CXX_RUNTIME)
    return()
  endif()
  target_link_options(${TARGET} PRIVATE -static-libstdc++ -static-libgcc)
  get_target_property(type ${TARGET} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    target_link_options(${TARGET} PRIVATE -Wl,--exclude-libs,ALL)
  endif()
endfunction()
