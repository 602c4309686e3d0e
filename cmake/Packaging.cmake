# The install rules, the packages and the release's source archive, each in a module of its own.

# Directories made while installing or staging get the same modes whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ
    OWNER_WRITE
    OWNER_EXECUTE
    GROUP_READ
    GROUP_EXECUTE
    WORLD_READ
    WORLD_EXECUTE)

set(QUILLMOOR_APP_ID org.quillmoor.quillmoor)
set(QUILLMOOR_CONTACT "Quillmoor developers <dev@quillmoor.invalid>")
# Found once, for the compressed documents, the source archive and the archives that cpack packs.
find_program(QUILLMOOR_TAR NAMES tar gtar)
find_program(QUILLMOOR_GZIP gzip)

include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseChecks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallRules.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourceArchiveTarget.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PackageGenerators.cmake)
