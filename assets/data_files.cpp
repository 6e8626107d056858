#include "assets/data_files.h"

static std::string folder = "data";

void setDataFolder(std::string newFolder)
{
    folder = std::move(newFolder);
}

const std::string& dataFolder()
{
    return folder;
}

const char* dataName(DataFile file)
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
