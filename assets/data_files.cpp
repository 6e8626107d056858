#include "assets/data_files.h"

static const std::string folder = "data";

const std::string& dataFolder()
{
    return folder;
}

static const char* dataName(DataFile file)
{
    for (const DataFileRow& row : dataFiles)
        if (row.file == file)
            return row.name;
    return "";
}

std::string dataPath(DataFile file)
{
    return folder + "/" + dataName(file);
}
