/*
 * Makes the empty tag file in its folder through the engine's default workspace.
 */
#include "tests/store/temp_tag_file.h"

#include "tfplatform/dao/engine.h"

namespace tfs {

TempTagFile::TempTagFile()
    : path_(folder_.File("tags.ssd")),
      database_(tf::dao::Engine::Instance().DefaultWorkspace().CreateDatabase(path_)) {}

}  // namespace tfs
