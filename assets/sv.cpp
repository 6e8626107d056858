#include "assets/sv.h"

// Stand-in until the reader lands.
bool loadMesh(const char*, Mesh*&)
{
    return false;
}
