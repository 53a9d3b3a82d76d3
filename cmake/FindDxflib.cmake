# Finds dxflib (Debian: libdxflib-dev) and defines the imported target
# Dxflib::Dxflib. Its headers are marked as system headers, so that their
# warnings do not count against our code.
find_path(Dxflib_INCLUDE_DIR dl_dxf.h PATH_SUFFIXES dxflib)
find_library(Dxflib_LIBRARY NAMES dxflib)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Dxflib REQUIRED_VARS Dxflib_LIBRARY Dxflib_INCLUDE_DIR)

if(Dxflib_FOUND AND NOT TARGET Dxflib::Dxflib)
  add_library(Dxflib::Dxflib UNKNOWN IMPORTED)
  set_target_properties(Dxflib::Dxflib PROPERTIES
    IMPORTED_LOCATION "${Dxflib_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Dxflib_INCLUDE_DIR}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${Dxflib_INCLUDE_DIR}")
endif()
mark_as_advanced(Dxflib_INCLUDE_DIR Dxflib_LIBRARY)
