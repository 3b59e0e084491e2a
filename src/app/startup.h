// Start-up pieces of setting-tool that need no window: the working folders below the
// startup folder and the graph geometry chosen from the screen width.
#pragma once

#include <string>
#include <vector>

// The working folders in the order they are created, relative to the startup folder. The
// model folders (the last ten) are numbered 1 to 10 by the model index that picks the
// initial folder of the parameter file dialogs.
const std::vector<std::string>& WorkingFolders();

// Creates every working folder (and the series folder above a model folder) below
// `startupDir`. A folder that exists is left alone; one that cannot be created is ignored.
void CreateWorkingFolders(const std::string& startupDir);

// Full paths of the folders that the monitoring and trend file dialogs and the graph data
// files use.
struct WorkFolderPaths {
    std::string monitor;
    std::string trend;
    std::string tgraph;
    std::string sgraph;
};
WorkFolderPaths MakeWorkFolderPaths(const std::string& startupDir);

// Graph geometry by screen width: exactly 640, exactly 800, or anything else.
struct LayoutValues {
    int samplesPerTrendScreen;
    int plotWidth;
    int plotHeight;
    int plotHeightLess50;
    int trendScaleTextStep;
    int trendClientWidth;
};
LayoutValues LayoutForScreenWidth(int width);
