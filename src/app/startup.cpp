/*
 * Creates the folders listed by WorkingFolders below the startup folder by joining each
 * '/'-separated entry one part at a time, and supplies the four dialog folder paths and a graph
 * geometry chosen by exact screen width.
 */
#include "app/startup.h"

#include "base/files.h"

const std::vector<std::string>& WorkingFolders() {
    // Built once on the first call, and the list places each series folder before its model
    // folders.
    static const std::vector<std::string> folders = {
        "Monitor",        "Trend",          "TGraph",       "SGraph",       "DRSeries",
        "GMSeries",       "VSSeries",       "DRSeries/RE9", "DRSeries/RO7", "DRSeries/DR4",
        "DRSeries/DR23",  "GMSeries/RI9",   "GMSeries/GM7", "GMSeries/GM4", "GMSeries/GM23",
        "VSSeries/ZI100", "VSSeries/DE100",
    };
    return folders;
}

void CreateWorkingFolders(const std::string& startupDir) {
    for (const std::string& folder : WorkingFolders()) {
        // Build the path part by part so that the platform's separator is used.
        std::string path = startupDir;
        std::size_t begin = 0;
        while (true) {
            const std::size_t slash = folder.find('/', begin);
            // On the last part, slash is npos and substr takes the rest of the entry. For
            // DRSeries/RE9, the first pass adds DRSeries and the second adds RE9.
            path = JoinPath(path, folder.substr(begin, slash - begin));
            if (slash == std::string::npos)
                break;
            begin = slash + 1;
        }
        MakeFolder(path);
    }
}

WorkFolderPaths MakeWorkFolderPaths(const std::string& startupDir) {
    return {JoinPath(startupDir, "Monitor"), JoinPath(startupDir, "Trend"),
            JoinPath(startupDir, "TGraph"), JoinPath(startupDir, "SGraph")};
}

LayoutValues LayoutForScreenWidth(int width) {
    // Only the exact widths match, so 1024 or 1920 get the last set.
    if (width == 640)
        return {501, 550, 300, 250, 25, 580};
    if (width == 800)
        return {701, 750, 250, 200, 20, 760};
    return {901, 950, 450, 400, 40, 980};
}
