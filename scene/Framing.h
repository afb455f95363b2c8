// Where the camera goes to show the map or one state well: plain geometry, apart from the
// engine. The camera looks straight down with the engine's default vertical field of view
// (45 degrees); map units grow rightwards and northwards, picture pixels rightwards and
// downwards.
//
// The overview shows the whole map (insets included) filling 85% of the picture's limiting
// dimension, centred in the part of the picture the overlay leaves free (above the tally bar),
// shrunk only as far as it must to fit there. A close-up keeps the camera height the flight
// describes where that shows the state at 40% to 70% of the picture (its larger share of the
// width or the height) and comes lower for a small state or stays higher for a large one; the
// state is centred in the part of the picture that the state panel and the bar leave free.
// Any thread.
#pragma once

struct SMapBox
{
    double left = 0, bottom = 0, right = 0, top = 0;
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
    bool Empty() const { return right < left || top < bottom; }
};

struct SPictureRect
{
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

struct SPicture
{
    double width = 0, height = 0; // pixels
    SPictureRect free;            // where the subject goes: the overlay covers the rest
};

struct SCameraPlace
{
    double x = 0, y = 0, height = 0;
};

// tan of half the camera's vertical field of view.
extern const double kHalfFieldOfViewTan;
// The camera heights the flights are described with: the overview, and the last keyframe of a
// close-up.
constexpr double kDescribedOverviewHeight = 1500;
constexpr double kDescribedCloseUpHeight = 350;
// Share of the picture's limiting dimension the overview fills, and a close-up's range.
constexpr double kOverviewFill = 0.85;
constexpr double kCloseUpLeast = 0.40;
constexpr double kCloseUpMost = 0.70;
// A subject never takes more than this share of the free part's width or height.
constexpr double kFreeFill = 0.94;

// The larger of the box's shares of the picture's width and height, seen from height.
double PictureShare(const SMapBox& box, double height, const SPicture& picture);

// Map units one picture pixel spans at the given camera height.
double UnitsPerPixel(double height, const SPicture& picture);

// Where the box lies in the picture seen from the camera, in pixels.
SPictureRect SeenFrom(const SMapBox& box, const SCameraPlace& camera, const SPicture& picture);

// The camera over the point that puts the box's centre at the centre of the free part.
SCameraPlace CentreInFreePart(const SMapBox& box, double height, const SPicture& picture);

// The overview of the whole map.
SCameraPlace FrameOverview(const SMapBox& map, const SPicture& picture);

// The close-up of one state, at the end of the flight down to it.
SCameraPlace FrameCloseUp(const SMapBox& state, const SPicture& picture);

// Camera heights at the five keyframes of the flight from an overview at overview down to a
// close-up at closeUp (the flight back takes them in reverse): the described flight's two
// keys over the home state scaled with the overview (1500 and 1000 for an overview at 1500),
// and the two keys before the last placed between the key over home and the last as in the
// described flight (450 and 400 between 1000 and 350), so that a flight ending lower or
// higher keeps the described shape.
void FlightHeights(double overview, double closeUp, double heights[5]);
