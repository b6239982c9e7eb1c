// frame-check: what the player's screenshots of the tower level must show.
//
//   frame-check tower FRAME.png R,G,B
//     The frame's left and right edges show the background colour R,G,B at
//     a fifth and at three fifths of its height (between the heads-up
//     display's top bar and its bottom buttons, beside the tower); across the
//     rows of the tower's middle the tower stands in the frame's middle
//     columns, its left face (towards the light) lit in the wood's colour
//     and its right face shaded: darker, yet not black and not background.
//   frame-check seams FRAME.png R,G,B LAYERS
//     The tower's layers read: a column of pixels down the tower's lit face
//     crosses a darker band at every seam between two of its LAYERS layers,
//     the bands at a regular pitch; and rows through the middle of the
//     crosswise layers (whose blocks show their ends on that face) cross
//     the darker edges between their three block ends.
//   frame-check drawn FRAME.png R,G,B
//     The frame's four corners show the background colour R,G,B and its
//     centre shows something else: an object drawn in the middle.
//   frame-check shade R,G,B RATIO FRAME.png...
//     The tower reads from every side: in each frame, across rows at a
//     quarter to a third of the frame's height (above the middle, where
//     the tutorial's pictures may stand), the mean brightness of each of
//     the tower's two visible faces (as in "tower") is at least RATIO of
//     the brightest face of all the frames (the side the light falls on);
//     and the blocks' edges show on the darker face: a column down it
//     crosses at least two bands clearly darker than the wood around them.
//     Prints each face's share of the brightest.
//   frame-check differ A.png B.png X,Y,W,H>MEAN... X,Y,W,H<MEAN...
//     In the rectangle of W x H pixels whose top left pixel is (X, Y), the
//     two frames differ by a mean of more than (">") or less than ("<")
//     MEAN per channel: something is drawn differently there, or the two
//     show the same there. Prints each rectangle's mean difference.
//   frame-check compare A.png B.png TOLERANCE
//     The two frames have one size and differ by at most TOLERANCE in any
//     channel, except in at most 0.5% of the pixels (edges that two
//     rasterisations may round apart).
//   frame-check pixels FRAME.png TOLERANCE X,Y=R,G,B...
//     Each pixel (X, Y), row 0 at the top, differs from R,G,B by at most
//     TOLERANCE in any channel.
//   frame-check region FRAME.png TOLERANCE X,Y,W,H=R,G,B... X,Y,W,H!R,G,B...
//     In the rectangle of W x H pixels whose top left pixel is (X, Y), row 0
//     at the top: with "=", every pixel is R,G,B within TOLERANCE in every
//     channel (a flat colour); with "!", some pixel is not (something is
//     drawn over the background R,G,B there).
// A frame whose file name ends in ".jpg" is read as a JPEG (the game's own
// screenshots), any other as a PNG.
// Exit status 0 when the frame passes, 1 with the reasons when it does not,
// 2 for a usage mistake or a file that is not a readable picture.

#include <png.h>
// After <cstdio>: the JPEG header needs FILE.
#include <cstdio>
#include <jpeglib.h>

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

// A JPEG (a file whose name ends in ".jpg"): the game's own screenshots.
bool ReadJPEGFrame(const char* path, Frame& frame, std::string& error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
    {
        error = "cannot open";
        return false;
    }
    jpeg_decompress_struct info;
    jpeg_error_mgr jerr;
    info.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    const bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    if (ok)
    {
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        frame.width = int(info.output_width);
        frame.height = int(info.output_height);
        frame.rgb.resize(size_t(frame.width) * size_t(frame.height) * 3);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = frame.rgb.data() + size_t(info.output_scanline) * size_t(frame.width) * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    if (!ok)
        error = "not a JPEG";
    return ok;
}

bool ReadFrame(const char* path, Frame& frame, std::string& error)
{
    const std::string name = path;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
        return ReadJPEGFrame(path, frame, error);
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
    const int edges[4][2] = {{0, frame.height / 5},
                             {frame.width - 1, frame.height / 5},
                             {0, frame.height * 3 / 5},
                             {frame.width - 1, frame.height * 3 / 5}};
    for (const auto& edge : edges)
    {
        const unsigned char* p = frame.At(edge[0], edge[1]);
        Expect(Near(p, sky, 3), "edge pixel (" + std::to_string(edge[0]) + ", " + std::to_string(edge[1]) + ") is " +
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
        // The ambient light fills the shaded side to a third or more of the
        // lit one, so "clearly" is at least 1.8 times and 40 levels brighter.
        Expect(lit.Luminance() > 1.8 * shaded.Luminance() && lit.Luminance() - shaded.Luminance() > 40,
               row + "the lit face " + Describe(lit) + " is not clearly brighter than the shaded one " +
                   Describe(shaded));
        Expect(shaded.Luminance() > 15 && shaded.r >= shaded.b,
               row + "the shaded face " + Describe(shaded) + " is black or not wood");
    }
}

// The run of non-background columns around the middle of row y.
void TowerSpan(const Frame& frame, const int sky[3], int y, int& left, int& right)
{
    left = right = frame.width / 2;
    while (left > 0 && !Near(frame.At(left - 1, y), sky, 3))
        --left;
    while (right < frame.width - 1 && !Near(frame.At(right + 1, y), sky, 3))
        ++right;
}

double Luminance(const unsigned char* p)
{
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
}

// Runs of samples clearly darker than the brightest samples on both sides
// of them, within reach: the dark edges of the blocks (a block merely
// darker than its neighbour is no edge). Each run is given by its first and
// last index.
std::vector<std::pair<int, int>> DarkBands(const std::vector<double>& profile, int reach)
{
    std::vector<std::pair<int, int>> bands;
    const int n = int(profile.size());
    int start = -1;
    for (int i = 0; i <= n; ++i)
    {
        bool dark = false;
        if (i < n)
        {
            double before = 0, after = 0;
            for (int j = std::max(0, i - reach); j < i; ++j)
                before = std::max(before, profile[size_t(j)]);
            for (int j = i + 1; j <= std::min(n - 1, i + reach); ++j)
                after = std::max(after, profile[size_t(j)]);
            dark = profile[size_t(i)] < 0.8 * std::min(before, after);
        }
        if (dark && start < 0)
            start = i;
        if (!dark && start >= 0)
        {
            bands.emplace_back(start, i - 1);
            start = -1;
        }
    }
    return bands;
}

// Down one column of the tower's lit face: each row's sample is the median
// of a few columns, so that narrow upright gaps and edges do not count. The
// dark bands, and among them the longest run at one pitch (the median gap).
struct SeamColumn
{
    int x = 0;
    int top = 0;
    std::vector<double> profile;
    std::vector<double> bands; // rows of the bands' middles
    double pitch = 0;
    size_t first = 0, count = 0; // the run of bands at the pitch
    int hidden = 0;              // seams in the run hidden behind a block that sticks out
};

SeamColumn ReadSeamColumn(const Frame& frame, const int sky[3], int x)
{
    SeamColumn column;
    column.x = x;
    while (column.top < frame.height && Near(frame.At(x, column.top), sky, 3))
        ++column.top;
    for (int y = column.top; y < frame.height && !Near(frame.At(x, y), sky, 3); ++y)
    {
        std::vector<double> near;
        for (int i = std::max(0, x - 3); i <= std::min(frame.width - 1, x + 3); ++i)
            near.push_back(Luminance(frame.At(i, y)));
        std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
        column.profile.push_back(near[near.size() / 2]);
    }
    for (const auto& band : DarkBands(column.profile, 8))
        column.bands.push_back(column.top + (band.first + band.second) / 2.0);
    std::vector<double> gaps;
    for (size_t i = 1; i < column.bands.size(); ++i)
        gaps.push_back(column.bands[i] - column.bands[i - 1]);
    if (gaps.size() < 2)
        return column;
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    column.pitch = sorted[sorted.size() / 2];
    // One gap of two pitches in the run passes for a seam that a block
    // sticking out hides from this column.
    for (size_t first = 0; first < column.bands.size(); ++first)
    {
        size_t count = 1;
        int hidden = 0;
        while (first + count < column.bands.size())
        {
            const double gap = gaps[first + count - 1] / column.pitch;
            if (gap > 1.6 && gap < 2.4 && hidden == 0)
                hidden = 1;
            else if (!(gap > 0.6 && gap < 1.4))
                break;
            ++count;
        }
        if (count + size_t(hidden) > column.count + size_t(column.hidden))
        {
            column.first = first;
            column.count = count;
            column.hidden = hidden;
        }
    }
    return column;
}

void CheckSeams(const Frame& frame, const int sky[3], int layers)
{
    // Columns around a sixth of the tower's width in from its left edge, at
    // the height of the tower's middle; a gap between block ends can hide a
    // seam in one of them: the column with the longest run of seams counts.
    int left = 0, right = 0;
    TowerSpan(frame, sky, frame.height * 45 / 100, left, right);
    SeamColumn best;
    for (int eighth : {3, 4, 5})
    {
        SeamColumn column = ReadSeamColumn(frame, sky, left + (right - left) * eighth / 24);
        if (column.count + size_t(column.hidden) > best.count + size_t(best.hidden))
            best = column;
    }
    std::string where;
    for (double band : best.bands)
        where += " " + std::to_string(int(band));
    // The run holds the seams between the layers, and may reach the edges
    // where the tower meets the plinth or the sky.
    const int seams = int(best.count) + best.hidden;
    Expect(seams >= layers - 1 && seams <= layers + 1, "column " + std::to_string(best.x) + " crosses " +
                                                           std::to_string(seams) + " seams at a pitch of " +
                                                           std::to_string(best.pitch) + " rows, not " +
                                                           std::to_string(layers - 1) + ": dark bands at rows" + where);
    if (seams < layers - 1)
        return;

    // Rows through the middle of each layer: crosswise layers show three
    // block ends on the lit face, with darker edges between them; the others
    // one long side.
    int crosswise = 0, plain = 0;
    for (size_t i = best.first; i + 1 < best.first + best.count; ++i)
    {
        if (best.bands[i + 1] - best.bands[i] > 1.6 * best.pitch)
            continue;
        const int y = int((best.bands[i] + best.bands[i + 1]) / 2);
        int l = 0, r = 0;
        TowerSpan(frame, sky, y, l, r);
        // The lit face: from the tower's left edge to where the shade
        // begins (a run darker than the gaps between block ends are wide).
        const double lit = best.profile[size_t(y - best.top)];
        std::vector<double> row;
        for (int x = l + 1, shaded = 0; x < r && shaded < 8; ++x)
        {
            row.push_back(Luminance(frame.At(x, y)));
            shaded = row.back() < 0.4 * lit ? shaded + 1 : 0;
        }
        row.resize(row.size() > 8 ? row.size() - 8 : 0);
        int inner = 0;
        for (const auto& edge : DarkBands(row, 6))
            inner += edge.first > 1 && edge.second < int(row.size()) - 2 ? 1 : 0;
        (inner >= 2 ? crosswise : plain) += 1;
    }
    // Half the layers are crosswise; one or two of them may hide an edge
    // behind a neighbour that sticks out.
    Expect(crosswise >= layers / 2 - 2, std::to_string(crosswise) + " layers show block ends on the lit face and " +
                                            std::to_string(plain) + " a long side; expected about half each");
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

void CheckRegions(const Frame& frame, int tolerance, char** expectations, int count)
{
    for (int i = 0; i < count; ++i)
    {
        int x = 0, y = 0, w = 0, h = 0, color[3];
        char relation = 0;
        if (std::sscanf(expectations[i], "%d,%d,%d,%d%c%d,%d,%d", &x, &y, &w, &h, &relation, &color[0], &color[1],
                        &color[2]) != 8 ||
            (relation != '=' && relation != '!') || x < 0 || y < 0 || w < 1 || h < 1 || x + w > frame.width ||
            y + h > frame.height)
        {
            Expect(false, std::string("not a region of the frame: ") + expectations[i]);
            continue;
        }
        int other = 0;
        std::string first;
        for (int row = y; row < y + h; ++row)
        {
            for (int column = x; column < x + w; ++column)
            {
                const unsigned char* p = frame.At(column, row);
                if (!Near(p, color, tolerance))
                {
                    if (other++ == 0)
                        first = "(" + std::to_string(column) + ", " + std::to_string(row) + ") is " + Describe(p);
                }
            }
        }
        const std::string place = "region " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) +
                                  "x" + std::to_string(h) + ": ";
        const std::string colour = Describe(Color{double(color[0]), double(color[1]), double(color[2])});
        if (relation == '=')
            Expect(other == 0, place + std::to_string(other) + " pixels are not " + colour + ", the first " + first);
        else
            Expect(other > 0, place + "every pixel is " + colour + ": nothing is drawn there");
    }
}

// The tower's two visible faces in one row: the left and the right part of
// its span, away from the corner edge and the outline (as "tower" reads
// them). False when the row does not cross the tower.
bool RowFaces(const Frame& frame, const int sky[3], int y, Color& left, Color& right)
{
    int l = 0, r = 0;
    TowerSpan(frame, sky, y, l, r);
    const int span = r - l + 1;
    if (span < frame.width / 5 || span > frame.width * 4 / 5)
        return false;
    left = Mean(frame, y, l + span / 10, l + span * 3 / 10);
    right = Mean(frame, y, r - span * 3 / 10, r - span / 10);
    return true;
}

void CheckShade(const std::vector<Frame>& frames, const std::vector<std::string>& names, const int sky[3], double ratio)
{
    struct Reading
    {
        double left = 0, right = 0;
        int rows = 0;
        int leftX = 0, rightX = 0;
    };
    std::vector<Reading> readings(frames.size());
    double brightest = 0;
    for (size_t f = 0; f < frames.size(); ++f)
    {
        const Frame& frame = frames[f];
        Reading& reading = readings[f];
        for (int percent = 25; percent <= 35; ++percent)
        {
            const int y = frame.height * percent / 100;
            Color left, right;
            if (!RowFaces(frame, sky, y, left, right))
                continue;
            reading.left += left.Luminance();
            reading.right += right.Luminance();
            ++reading.rows;
            int l = 0, r = 0;
            TowerSpan(frame, sky, y, l, r);
            reading.leftX += l + (r - l) / 5;
            reading.rightX += r - (r - l) / 5;
        }
        Expect(reading.rows > 0, names[f] + ": no row crosses the tower");
        if (reading.rows == 0)
            continue;
        reading.left /= reading.rows;
        reading.right /= reading.rows;
        reading.leftX /= reading.rows;
        reading.rightX /= reading.rows;
        brightest = std::max(brightest, std::max(reading.left, reading.right));
    }
    for (size_t f = 0; f < frames.size(); ++f)
    {
        const Reading& reading = readings[f];
        if (reading.rows == 0 || brightest <= 0)
            continue;
        const double left = reading.left / brightest, right = reading.right / brightest;
        std::printf("%s: left face %.2f, right face %.2f of the brightest face (%.0f)\n", names[f].c_str(), left, right,
                    brightest);
        Expect(std::min(left, right) >= ratio, names[f] + ": a face is " + std::to_string(std::min(left, right)) +
                                                   " as bright as the lit one, less than " + std::to_string(ratio));
        // Down the darker face over the rows read: the dark edges between
        // the layers, each clearly darker than the wood on both sides.
        const Frame& frame = frames[f];
        const int x = reading.left < reading.right ? reading.leftX : reading.rightX;
        std::vector<double> profile;
        for (int y = frame.height * 20 / 100; y <= frame.height * 40 / 100; ++y)
        {
            std::vector<double> near;
            for (int i = std::max(0, x - 3); i <= std::min(frame.width - 1, x + 3); ++i)
                near.push_back(Luminance(frame.At(i, y)));
            std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
            profile.push_back(near[near.size() / 2]);
        }
        int edges = 0;
        for (const auto& band : DarkBands(profile, 8))
        {
            double darkest = 255, around = 0;
            for (int i = band.first; i <= band.second; ++i)
                darkest = std::min(darkest, profile[size_t(i)]);
            for (int i = std::max(0, band.first - 8); i <= std::min(int(profile.size()) - 1, band.second + 8); ++i)
                around = std::max(around, profile[size_t(i)]);
            edges += around - darkest >= 20 ? 1 : 0;
        }
        Expect(edges >= 2, names[f] + ": the darker face's column " + std::to_string(x) + " crosses " +
                               std::to_string(edges) + " clearly visible edges, not at least 2");
    }
}

void CheckDiffer(const Frame& a, const Frame& b, char** expectations, int count)
{
    if (a.width != b.width || a.height != b.height)
    {
        Expect(false, "the frames differ in size");
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        int x = 0, y = 0, w = 0, h = 0;
        char relation = 0;
        double bound = 0;
        if (std::sscanf(expectations[i], "%d,%d,%d,%d%c%lf", &x, &y, &w, &h, &relation, &bound) != 6 ||
            (relation != '>' && relation != '<') || x < 0 || y < 0 || w < 1 || h < 1 || x + w > a.width ||
            y + h > a.height)
        {
            Expect(false, std::string("not a region of the frames: ") + expectations[i]);
            continue;
        }
        double sum = 0;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(int(a.At(column, row)[c]) - int(b.At(column, row)[c]));
        const double mean = sum / (3.0 * w * h);
        std::printf("region %d,%d %dx%d: the frames differ by a mean of %.1f per channel\n", x, y, w, h, mean);
        Expect(relation == '>' ? mean > bound : mean < bound,
               std::string("region ") + expectations[i] + ": the frames differ by a mean of " + std::to_string(mean));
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
                         "       frame-check pixels FRAME.png TOLERANCE X,Y=R,G,B...\n"
                         "       frame-check region FRAME.png TOLERANCE X,Y,W,H=R,G,B... X,Y,W,H!R,G,B...\n"
                         "       frame-check seams FRAME.png R,G,B LAYERS\n"
                         "       frame-check shade R,G,B RATIO FRAME.png...\n"
                         "       frame-check differ A.png B.png X,Y,W,H>MEAN... X,Y,W,H<MEAN...\n");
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
    if (mode == "shade" && argc >= 5)
    {
        int background[3];
        if (!ParseColor(argv[2], background) || std::atof(argv[3]) <= 0)
            return Usage();
        std::vector<Frame> frames(size_t(argc - 4));
        std::vector<std::string> names(argv + 4, argv + argc);
        for (size_t f = 0; f < frames.size(); ++f)
        {
            if (!ReadFrame(names[f].c_str(), frames[f], error))
            {
                std::fprintf(stderr, "frame-check: %s: %s\n", names[f].c_str(), error.c_str());
                return 2;
            }
        }
        CheckShade(frames, names, background, std::atof(argv[3]));
        return failures == 0 ? 0 : 1;
    }
    if (((mode == "tower" || mode == "drawn") && argc == 4) || (mode == "compare" && argc == 5) ||
        (mode == "differ" && argc >= 5) || ((mode == "pixels" || mode == "region") && argc >= 5) ||
        (mode == "seams" && argc == 5))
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
    else if (mode == "seams")
    {
        int background[3];
        if (!ParseColor(argv[3], background) || std::atoi(argv[4]) < 2)
            return Usage();
        CheckSeams(first, background, std::atoi(argv[4]));
    }
    else if (mode == "pixels")
        CheckPixels(first, std::atoi(argv[3]), argv + 4, argc - 4);
    else if (mode == "region")
        CheckRegions(first, std::atoi(argv[3]), argv + 4, argc - 4);
    else
    {
        Frame second;
        if (!ReadFrame(argv[3], second, error))
        {
            std::fprintf(stderr, "frame-check: %s: %s\n", argv[3], error.c_str());
            return 2;
        }
        if (mode == "differ")
            CheckDiffer(first, second, argv + 4, argc - 4);
        else
            CheckSame(first, second, std::atoi(argv[4]));
    }
    return failures == 0 ? 0 : 1;
}
