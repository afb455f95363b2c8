// The shipped map resources read back for the asset tests: the geometry and poll
// documents (with expat), the material scripts and the PNG headers of the textures.
#pragma once

#include "scene/LabelPlace.h"

#include <map>
#include <string>
#include <vector>

namespace support
{

struct Geometry
{
    std::string name;
    std::vector<std::pair<long, long>> points;
    std::vector<std::pair<long, long>> texPoints;
    std::vector<std::vector<long>> triangles;
    long texWidth = 0;
    long texHeight = 0;
    int texDetails = 0; // number of "tex_detail" elements
};

struct PollState
{
    std::map<std::string, std::string> attributes;
};

struct Documents
{
    std::vector<Geometry> geometry;                   // document order
    std::map<std::string, std::string> pollRoot;       // attributes of "Votescape"
    std::vector<PollState> poll;                       // document order
    std::string error;                                // empty when both parsed
};

std::string MediaDir();
Documents ReadDocuments();

// Material name -> body text between its braces, for every non-abstract material of
// every *.material script in the folder.
std::map<std::string, std::string> ReadMaterials(const std::string& folder);

// The files named by "source" in the program declarations of the *.material scripts.
std::vector<std::string> ProgramSources(const std::string& folder);

// Width and height from a PNG file's IHDR chunk, and if asked its bit depth and colour type
// (0 for grey); false when it is not a PNG.
bool PngSize(const std::string& path, long& width, long& height, int* bitDepth = nullptr, int* colourType = nullptr);

// Map-unit centre of a state's outline, computed as the scene does (bounding box,
// integer halves).
std::pair<long, long> Centre(const Geometry& g);

// Where the scene puts the state's name, from its points, texture points and texture size;
// false when they place none.
bool LabelPlaceOf(const Geometry& g, SLabelPlace& place);

// State name with spaces turned into underscores, as materials and texture files use it.
std::string Stem(const std::string& name);

} // namespace support
