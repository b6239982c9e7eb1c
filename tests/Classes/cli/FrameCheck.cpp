// frame-check: what the player's screenshots of the tower level must show.
//
//   frame-check tower FRAME.png R,G,B
//     The frame's four corners show the background colour R,G,B; across the
//     rows of the tower's middle the tower stands in the frame's middle
//     columns, its left face (towards the light) lit in the wood's colour
//     and its right face shaded: darker, yet not black and not background.
//   frame-check drawn FRAME.png R,G,B
//     The frame's four corners show the background colour R,G,B and its
//     centre shows something else: an object drawn in the middle.
//   frame-check compare A.png B.png TOLERANCE
//     The two frames have one size and differ by at most TOLERANCE in any
//     channel, except in at most 0.5% of the pixels (edges that two
//     rasterisations may round apart).
//   frame-check pixels FRAME.png TOLERANCE X,Y=R,G,B...
//     Each pixel (X, Y), row 0 at the top, differs from R,G,B by at most
//     TOLERANCE in any channel.
// Exit status 0 when the frame passes, 1 with the reasons when it does not,
// 2 for a usage mistake or a file that is not a readable PNG.

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // top row first
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

bool ReadFrame(const char* path, Frame& frame, std::string& error)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
    {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    frame.width = int(image.width);
    frame.height = int(image.height);
    frame.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr))
    {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

struct Color
{
    double r = 0, g = 0, b = 0;
    double Luminance() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};

Color Mean(const Frame& frame, int y, int x0, int x1)
{
    Color sum;
    for (int x = x0; x < x1; ++x)
    {
        const unsigned char* p = frame.At(x, y);
        sum.r += p[0];
        sum.g += p[1];
        sum.b += p[2];
    }
    const double n = std::max(1, x1 - x0);
    sum.r /= n;
    sum.g /= n;
    sum.b /= n;
    return sum;
}

int failures = 0;

void Expect(bool condition, const std::string& what)
{
    if (!condition)
    {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

std::string Describe(const unsigned char* p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

std::string Describe(const Color& c)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.0f, %.0f, %.0f)", c.r, c.g, c.b);
    return text;
}

bool Near(const unsigned char* p, const int expected[3], int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - expected[i]) > tolerance)
            return false;
    return true;
}

void CheckTower(const Frame& frame, const int sky[3])
{
    const int corners[4][2] = {
        {0, 0}, {frame.width - 1, 0}, {0, frame.height - 1}, {frame.width - 1, frame.height - 1}};
    for (const auto& corner : corners)
    {
        const unsigned char* p = frame.At(corner[0], corner[1]);
        Expect(Near(p, sky, 3), "corner (" + std::to_string(corner[0]) + ", " + std::to_string(corner[1]) + ") is " +
                                    Describe(p) + ", not the background");
    }

    // Rows through the tower's middle (the frame's upper two thirds hold
    // the tower above the plinth).
    for (int percent : {30, 45, 60})
    {
        const int y = frame.height * percent / 100;
        const std::string row = "row " + std::to_string(y) + ": ";
        const int middle = frame.width / 2;
        // The tower's columns: the run of non-background pixels around the
        // middle.
        int left = middle;
        int right = middle;
        while (left > 0 && !Near(frame.At(left - 1, y), sky, 3))
            --left;
        while (right < frame.width - 1 && !Near(frame.At(right + 1, y), sky, 3))
            ++right;
        const int span = right - left + 1;
        Expect(!Near(frame.At(middle, y), sky, 3), row + "the frame's middle shows the background");
        Expect(span >= frame.width / 5 && span <= frame.width * 4 / 5,
               row + "the tower spans " + std::to_string(span) + " of " + std::to_string(frame.width) + " columns");
        if (span < 8)
            continue;
        // Each face's middle part, away from the corner edge and the outline.
        const Color lit = Mean(frame, y, left + span / 10, left + span * 3 / 10);
        const Color shaded = Mean(frame, y, right - span * 3 / 10, right - span / 10);
        Expect(lit.r > lit.g && lit.g > lit.b && lit.r - lit.b > 60,
               row + "the lit face " + Describe(lit) + " is not the wood's colour");
        Expect(lit.Luminance() > 1.8 * shaded.Luminance() && lit.Luminance() - shaded.Luminance() > 60,
               row + "the lit face " + Describe(lit) + " is not clearly brighter than the shaded one " +
                   Describe(shaded));
        Expect(shaded.Luminance() > 15 && shaded.r >= shaded.b,
               row + "the shaded face " + Describe(shaded) + " is black or not wood");
    }
}

void CheckSame(const Frame& a, const Frame& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
    {
        Expect(false, "the frames are " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
                          std::to_string(b.width) + "x" + std::to_string(b.height));
        return;
    }
    size_t apart = 0;
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
    {
        int difference = 0;
        for (size_t c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        worst = std::max(worst, difference);
        apart += difference > tolerance ? 1 : 0;
    }
    const size_t pixels = a.rgb.size() / 3;
    Expect(apart * 200 <= pixels, std::to_string(apart) + " of " + std::to_string(pixels) +
                                      " pixels differ by more than " + std::to_string(tolerance) + " (at most " +
                                      std::to_string(worst) + ")");
}

void CheckDrawn(const Frame& frame, const int background[3])
{
    const int right = frame.width - 1;
    const int bottom = frame.height - 1;
    const int corners[4][2] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
    for (const auto& corner : corners)
    {
        const unsigned char* p = frame.At(corner[0], corner[1]);
        Expect(Near(p, background, 8), "corner (" + std::to_string(corner[0]) + ", " + std::to_string(corner[1]) +
                                           ") shows the background, not " + Describe(p));
    }
    const unsigned char* centre = frame.At(frame.width / 2, frame.height / 2);
    Expect(!Near(centre, background, 40), "the centre shows something drawn, not " + Describe(centre));
}

void CheckPixels(const Frame& frame, int tolerance, char** expectations, int count)
{
    for (int i = 0; i < count; ++i)
    {
        int x = 0, y = 0, color[3];
        if (std::sscanf(expectations[i], "%d,%d=%d,%d,%d", &x, &y, &color[0], &color[1], &color[2]) != 5 || x < 0 ||
            y < 0 || x >= frame.width || y >= frame.height)
        {
            Expect(false, std::string("not a pixel of the frame: ") + expectations[i]);
            continue;
        }
        const unsigned char* p = frame.At(x, y);
        Expect(Near(p, color, tolerance), "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                              Describe(p) + ", expected " +
                                              Describe(Color{double(color[0]), double(color[1]), double(color[2])}));
    }
}

bool ParseColor(const char* text, int color[3])
{
    return std::sscanf(text, "%d,%d,%d", &color[0], &color[1], &color[2]) == 3;
}

int Usage()
{
    std::fprintf(stderr, "usage: frame-check tower FRAME.png R,G,B\n       frame-check drawn FRAME.png R,G,B\n"
                         "       frame-check compare A.png B.png TOLERANCE\n"
                         "       frame-check pixels FRAME.png TOLERANCE X,Y=R,G,B...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string mode = argv[1];
    std::string error;
    Frame first;
    if (((mode == "tower" || mode == "drawn") && argc == 4) || (mode == "compare" && argc == 5) ||
        (mode == "pixels" && argc >= 5))
    {
        if (!ReadFrame(argv[2], first, error))
        {
            std::fprintf(stderr, "frame-check: %s: %s\n", argv[2], error.c_str());
            return 2;
        }
    }
    else
        return Usage();

    if (mode == "tower" || mode == "drawn")
    {
        int background[3];
        if (!ParseColor(argv[3], background))
            return Usage();
        if (mode == "tower")
            CheckTower(first, background);
        else
            CheckDrawn(first, background);
    }
    else if (mode == "pixels")
        CheckPixels(first, std::atoi(argv[3]), argv + 4, argc - 4);
    else
    {
        Frame second;
        if (!ReadFrame(argv[3], second, error))
        {
            std::fprintf(stderr, "frame-check: %s: %s\n", argv[3], error.c_str());
            return 2;
        }
        CheckSame(first, second, std::atoi(argv[4]));
    }
    return failures == 0 ? 0 : 1;
}
