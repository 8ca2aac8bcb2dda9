// Starts the viewer and records one full cycle of the teapot's slide:
// record_slide OUTPUT_DIR PROGRAM writes OUTPUT_DIR/slide-000.png, slide-005.png, ...
// slide-195.png, then ends the viewer with ESC.
//
// Nothing paces the slide (one step per idle call) and a grab takes a few milliseconds, so the
// grabs land on positions at random. Drawing is deterministic: every position always gives the
// same picture, so grabbing across many cycles and keeping the distinct frames finds them all.
// A frame counts as a position once it has been seen twice, which keeps out any one-off picture
// the grab might catch mid-update. The frames are put in slide order by the teapot's mean x.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "driver/scene_facts.h"
#include "driver/tool_run.h"
#include "tools/pictures/png_write.h"

namespace {

constexpr int positions = facts::slideCycle;
constexpr int keepEvery = 5;
constexpr int maxGrabs = 40000;

struct Seen {
    Frame frame;
    int count = 0;
};

uint64_t frameHash(const Frame &frame) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : frame.rgb) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

// Mean column of the teapot's pure cyan pixels, or -1 when none are on screen.
double teapotX(const Frame &frame) {
    double sum = 0.0;
    long count = 0;
    for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3) {
        if (frame.rgb[i] == 0 && frame.rgb[i + 1] == 255 && frame.rgb[i + 2] == 255) {
            sum += static_cast<double>((i / 3) % frame.width);
            ++count;
        }
    }
    return count == 0 ? -1.0 : sum / count;
}

int repeated(const std::unordered_map<uint64_t, Seen> &seen) {
    return static_cast<int>(std::count_if(
        seen.begin(), seen.end(), [](const auto &entry) { return entry.second.count > 1; }));
}

// Grabs until `positions` frames have each been seen twice, then as many grabs again to make sure
// no further frame turns up twice. Returns the number of grabs, 0 if the bound ran out first, or
// -1 if the window went away.
int collectFrames(Viewer &viewer, std::unordered_map<uint64_t, Seen> &seen) {
    int grabs = 0;
    int enough = 0; // grabs taken when every position had turned up twice
    while (grabs < maxGrabs && (enough == 0 || grabs < 2 * enough)) {
        Frame frame;
        if (!reported("record_slide", grabFrame(viewer, frame))) {
            return -1;
        }
        ++grabs;
        Seen &entry = seen[frameHash(frame)];
        if (entry.count++ == 0) {
            entry.frame = std::move(frame);
        }
        if (enough == 0 && repeated(seen) >= positions) {
            enough = grabs;
        }
    }
    return enough == 0 ? 0 : grabs;
}

// The repeated frames in slide order; empty (with a message) if two share a teapot x.
std::vector<const Frame *> slideOrder(const std::unordered_map<uint64_t, Seen> &seen) {
    std::vector<std::pair<double, const Frame *>> byX;
    for (const auto &entry : seen) {
        if (entry.second.count > 1) {
            byX.emplace_back(teapotX(entry.second.frame), &entry.second.frame);
        }
    }
    std::sort(byX.begin(), byX.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<const Frame *> order;
    for (size_t i = 0; i < byX.size(); ++i) {
        if (byX[i].first < 0.0 || (i > 0 && byX[i].first == byX[i - 1].first)) {
            std::fprintf(stderr, "record_slide: the teapot's x does not tell two frames apart\n");
            return {};
        }
        order.push_back(byX[i].second);
    }
    return order;
}

bool writeKeptFrames(const std::vector<const Frame *> &order, const std::string &directory) {
    for (int position = 0; position < positions; position += keepEvery) {
        char name[32];
        std::snprintf(name, sizeof name, "/slide-%03d.png", position);
        const std::string path = directory + name;
        if (!writePng(path.c_str(), *order[position])) {
            std::fprintf(stderr, "record_slide: could not write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR PROGRAM\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    Viewer viewer;
    Frame start;
    if (!startToolViewer("record_slide", viewer, argv[2], start) ||
        !reported("record_slide", pressKey(viewer, {"p"}))) {
        return 1;
    }

    std::unordered_map<uint64_t, Seen> seen;
    const int grabs = collectFrames(viewer, seen);
    if (grabs < 0) {
        return 1;
    }
    if (grabs == 0) {
        std::fprintf(stderr, "record_slide: %d grabs found only %d of the %d positions twice\n",
                     maxGrabs, repeated(seen), positions);
        return 1;
    }
    if (repeated(seen) != positions) {
        std::fprintf(stderr, "record_slide: %d different frames turned up twice, not %d\n",
                     repeated(seen), positions);
        return 1;
    }
    const std::vector<const Frame *> order = slideOrder(seen);
    if (order.empty()) {
        return 1;
    }
    if (*order[0] != start) {
        std::fprintf(stderr, "record_slide: the leftmost teapot is not the one at the start\n");
        return 1;
    }
    std::printf("record_slide: %d grabs, %zu different frames, %d positions seen at least twice\n",
                grabs, seen.size(), positions);
    return writeKeptFrames(order, directory) && endToolViewer("record_slide", viewer) ? 0 : 1;
}
