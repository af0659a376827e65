#pragma once

#include <string>
#include <vector>

namespace dinoassets {

// One animation clip in our clip format ("morvanta-clip", version 1): tracks of keyed values
// and named events. Numbers are rounded to four decimals when written.
class ClipBuilder {
public:
    ClipBuilder(std::string name, float length);

    // `values` holds one entry per time, shaped as the property needs (3 or 4 numbers, 2 for
    // the rectangle-transform properties).
    void AddTrack(const std::string& path, const std::string& property, std::vector<float> times,
                  std::vector<std::vector<float>> values);
    void AddEvent(float time, const std::string& operation);

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    // The clip as JSON text, one track or event a line.
    std::string ToText() const;

private:
    struct Track {
        std::string path;
        std::string property;
        std::vector<float> times;
        std::vector<std::vector<float>> values;
    };
    struct Event {
        float time;
        std::string operation;
    };

    std::string _name;
    float _length;
    std::vector<Track> _tracks;
    std::vector<Event> _events;
};

}  // namespace dinoassets
