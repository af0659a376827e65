/*
 * Stores one image target in a binary file and reads it back, refusing anything malformed with a
 * message that says what is wrong. A file is a header (signature, version, payload size, checksum)
 * followed by the payload: name, width, grey image and feature levels. Write runs Validate, then
 * Encode, then commits the bytes. Read checks the kind of file and its header before it allocates
 * the payload, then hands the whole file to Decode, which checks the header again, then the
 * checksum, then each field. Encode and Decode must keep the same field order and sizes, and a
 * change to the layout has to be made in both.
 */
#include "tracking/cv/targets/TrackerDataFile.h"
#include "engine/OutputFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracking::cv {

namespace {

// [SECTION] little-endian byte writer and bounds-checked reader

class ByteWriter {
public:
    void U8(uint8_t value) { _bytes.push_back(value); }
    // Low byte first, whatever the machine's own order: 0x1234 becomes 34 12.
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            U8(static_cast<uint8_t>(value >> shift));
        }
    }
    // Stores the float's bit pattern, so the value comes back exactly. memcpy is the defined way
    // to reach the bits; a pointer cast would break the aliasing rules.
    void F32(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void Bytes(const uint8_t* data, size_t size) { _bytes.insert(_bytes.end(), data, data + size); }
    // Gives out the buffer itself, not a copy, so that Encode can move the finished bytes out.
    std::vector<uint8_t>& Out() { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

// Reads what ByteWriter wrote. Each read checks first that enough bytes are left; when they are
// not, it returns false and changes neither the value nor the position. It does not own the bytes,
// which must outlive it.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool U8(uint8_t& value) {
        if (!Need(1)) {
            return false;
        }
        value = _data[_pos++];
        return true;
    }
    bool U16(uint16_t& value) {
        if (!Need(2)) {
            return false;
        }
        value = static_cast<uint16_t>(_data[_pos] | (_data[_pos + 1] << 8));
        _pos += 2;
        return true;
    }
    bool U32(uint32_t& value) {
        if (!Need(4)) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            // The cast comes before the shift because a byte of 0x80 or more, shifted by 24 as an
            // int, would not fit in its value bits.
            value |= static_cast<uint32_t>(_data[_pos + i]) << (8 * i);
        }
        _pos += 4;
        return true;
    }
    bool F32(float& value) {
        uint32_t bits = 0;
        if (!U32(bits)) {
            return false;
        }
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Bytes(uint8_t* out, size_t size) {
        if (!Need(size)) {
            return false;
        }
        std::memcpy(out, _data + _pos, size);
        _pos += size;
        return true;
    }
    size_t Remaining() const { return _size - _pos; }
    size_t Position() const { return _pos; }

private:
    // `_pos` never passes `_size`, so the subtraction cannot wrap. Written as `_pos + size <=
    // _size`, a huge size could wrap round and pass.
    bool Need(size_t size) const { return size <= _size - _pos; }
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};

// The header's verdict: the payload size it declares, or the problem. `present` bytes of the file
// are at hand (at least the header's when it has one); `total` is the whole file's size.
bool CheckHeader(const uint8_t* bytes, size_t present, uint64_t total, uint32_t& payloadSize,
                 std::string& problem) {
    const std::string rebuild = "; rebuild it with morvanta-target build";
    const size_t MAGIC_SIZE = 8;
    if (present < MAGIC_SIZE || std::memcmp(bytes, TrackerDataFile::MAGIC, MAGIC_SIZE) != 0) {
        // A file that ends within a matching signature is called truncated. An empty file, or one
        // whose bytes differ, is called a foreign file.
        if (present > 0 && present < MAGIC_SIZE &&
            std::memcmp(bytes, TrackerDataFile::MAGIC, present) == 0) {
            problem = "truncated: the file ends inside its header" + rebuild;
        } else {
            problem = "not a tracker data file (no MVTARGET signature)";
        }
        return false;
    }
    ByteReader header(bytes + MAGIC_SIZE, present - MAGIC_SIZE);
    uint32_t version = 0, checksum = 0;
    if (!header.U32(version) || !header.U32(payloadSize) || !header.U32(checksum)) {
        problem = "truncated: the file ends inside its header" + rebuild;
        return false;
    }
    // Checked before the size is used, since the rest of the header is only read as this version
    // lays it out.
    if (version != TrackerDataFile::VERSION) {
        problem = "format version " + std::to_string(version) +
                  " is not supported (this build reads version " +
                  std::to_string(TrackerDataFile::VERSION) + ")" + rebuild;
        return false;
    }
    // This limit comes before Read sizes its buffer, so a damaged header cannot ask for gigabytes.
    if (payloadSize > TrackerDataFile::MAX_PAYLOAD_SIZE) {
        problem = "invalid: the header declares " + std::to_string(payloadSize) +
                  " bytes of data, more than a tracker data file can hold (" +
                  std::to_string(TrackerDataFile::MAX_PAYLOAD_SIZE) + ")" + rebuild;
        return false;
    }
    // `total` must be at least HEADER_SIZE or this would wrap to a huge number; both callers raise
    // it to that with std::max.
    const uint64_t available = total - TrackerDataFile::HEADER_SIZE;
    if (available < payloadSize) {
        problem = "truncated: " + std::to_string(payloadSize) + " bytes of data expected, " +
                  std::to_string(available) + " present" + rebuild;
        return false;
    }
    // The size has to match exactly. If 100 bytes follow the header and it declares 90, the file
    // is refused for 10 unexpected bytes.
    if (available > payloadSize) {
        problem = "corrupt: " + std::to_string(available - payloadSize) +
                  " unexpected bytes after the data" + rebuild;
        return false;
    }
    return true;
}

// The length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not valid UTF-8 (overlong
// forms, surrogates and values past U+10FFFF are not).
size_t Utf8Length(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t value = 0;
    // ASCII control characters also get length 1 here; ValidName refuses them before it calls
    // this.
    if (lead < 0x80) {
        // Leads C0 and C1 are left out of the next range because they could only start overlong
        // forms of ASCII. A continuation byte (80 to BF) is no lead either and ends in the 0
        // below.
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // The sequence is cut off by the end of the string; without this check the loop would read
    // past it.
    if (i + length > s.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, the
        // euro sign.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // A value that would fit in a shorter sequence is overlong: E0 80 80 decodes to 0, below
    // 0x800. ED A0 80 gives 0xD800, a surrogate, and F4 90 80 80 gives 0x110000, past the last
    // code point.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF || (value >= 0x80 && value <= 0x9F)) {
        return 0;  // the last: C1 control characters
    }
    return length;
}

}  // namespace

// The limit counts bytes, not characters, so a name in accented or Asian script reaches it with
// fewer letters. Both Validate and Decode use this check, so the same names are accepted for
// writing and reading.
bool TrackerDataFile::ValidName(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME_LENGTH) {
        return false;
    }
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
        const size_t length = Utf8Length(name, i);
        if (length == 0) {
            return false;
        }
        // Steps over the whole sequence; stepping by one would land on a continuation byte and
        // refuse valid text.
        i += length;
    }
    return true;
}

// [SECTION] checksum

uint32_t TrackerDataFile::Crc32(const uint8_t* bytes, size_t size) {
    // Built on the first call and shared afterwards. Entry i is the effect of pushing the byte i
    // through the register bit by bit, so the main loop needs one lookup per byte.
    static const std::array<uint32_t, 256> TABLE = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                // The bit-reversed form of the usual CRC-32 polynomial, which goes with shifting
                // to the right.
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[i] = c;
        }
        return table;
    }();
    // Starting from all ones makes leading zero bytes count. With the final inversion this is the
    // common CRC-32: the text "123456789" gives 0xCBF43926, and no bytes give 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc = TABLE[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// [SECTION] encoding

std::string TrackerDataFile::Validate(const TrackerData& data) {
    if (!ValidName(data.name)) {
        return "the target name must be 1 to 64 bytes of printable UTF-8 text";
    }
    // isfinite is needed for NaN, which would pass both comparisons.
    if (!std::isfinite(data.widthMm) || data.widthMm <= 0.0f || data.widthMm > 10000.0f) {
        return "the physical width must be between 0 and 10000 mm";
    }
    // The size tests matter even when the type matches: an empty Mat also reports CV_8UC1.
    if (data.reference.type() != CV_8UC1 || data.reference.cols < 1 || data.reference.rows < 1 ||
        data.reference.cols > MAX_IMAGE_SIDE || data.reference.rows > MAX_IMAGE_SIDE) {
        return "the reference image must be 8-bit grey, 1 to 4096 pixels a side";
    }
    if (data.levels.empty() || data.levels.size() > MAX_LEVELS) {
        return "there must be 1 to 8 feature levels";
    }
    // A level without points is allowed. Its descriptors must then have no rows, but their type
    // and width are not looked at, as an empty Mat has no 32 columns.
    for (const FeatureLevel& level : data.levels) {
        if (level.points.size() > MAX_FEATURES_PER_LEVEL ||
            static_cast<size_t>(level.descriptors.rows) != level.points.size() ||
            (!level.points.empty() &&
             (level.descriptors.type() != CV_8UC1 || level.descriptors.cols != DESCRIPTOR_BYTES))) {
            return "each feature level needs one 32-byte descriptor per point";
        }
    }
    return {};
}

// Expects data that passed Validate: the casts below would silently cut a longer name or a larger
// side, and the descriptor rows are read without a check. A 100x50 image named "trex" with one
// level of 10 features gives a payload of 2 + 4 + 4 + 4 + 5000 + 4 + 8 + 520 = 5546 bytes.
std::vector<uint8_t> TrackerDataFile::Encode(const TrackerData& data) {
    ByteWriter payload;
    payload.U16(static_cast<uint16_t>(data.name.size()));
    payload.Bytes(reinterpret_cast<const uint8_t*>(data.name.data()), data.name.size());
    payload.F32(data.widthMm);
    payload.U16(static_cast<uint16_t>(data.reference.cols));
    payload.U16(static_cast<uint16_t>(data.reference.rows));
    // Row by row, because a Mat that is a cut-out of a larger one has gaps between its rows.
    for (int y = 0; y < data.reference.rows; ++y) {
        payload.Bytes(data.reference.ptr<uint8_t>(y), static_cast<size_t>(data.reference.cols));
    }
    payload.U32(static_cast<uint32_t>(data.levels.size()));
    for (const FeatureLevel& level : data.levels) {
        payload.F32(level.scale);
        payload.U32(static_cast<uint32_t>(level.points.size()));
        // Each feature takes five floats and its descriptor. The octave is not stored; Decode sets
        // it from the level's index.
        for (size_t i = 0; i < level.points.size(); ++i) {
            const ::cv::KeyPoint& point = level.points[i];
            payload.F32(point.pt.x);
            payload.F32(point.pt.y);
            payload.F32(point.size);
            payload.F32(point.angle);
            payload.F32(point.response);
            payload.Bytes(level.descriptors.ptr<uint8_t>(static_cast<int>(i)), DESCRIPTOR_BYTES);
        }
    }
    // The payload is finished first because the header holds its size and checksum.
    ByteWriter file;
    file.Bytes(reinterpret_cast<const uint8_t*>(MAGIC), 8);
    file.U32(VERSION);
    file.U32(static_cast<uint32_t>(payload.Out().size()));
    file.U32(Crc32(payload.Out().data(), payload.Out().size()));
    file.Bytes(payload.Out().data(), payload.Out().size());
    // Out returns a reference, so without the move the whole file would be copied.
    return std::move(file.Out());
}

bool TrackerDataFile::Write(const std::string& path, const TrackerData& data, std::string& error) {
    // Validated before the file is opened, so unusable data leaves whatever is at `path` alone.
    if (std::string problem = Validate(data); !problem.empty()) {
        error = "cannot write tracker data " + path + ": " + problem;
        return false;
    }
    const std::vector<uint8_t> bytes = Encode(data);
    // Written whole or not at all, into a folder that must exist; a device or FIFO of that name
    // is refused.
    engine::OutputFile out;
    std::string why;
    bool written = out.Open(path, why, false);
    if (written) {
        out.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // Success is decided here, by Commit, which also supplies the reason for a failure.
        written = out.Commit(why);
    }
    if (!written) {
        error = "cannot write tracker data " + path + ": " + why;
    }
    return written;
}

// [SECTION] decoding

bool TrackerDataFile::Read(const std::string& path, TrackerData& data, std::string& error) {
    auto fail = [&](const std::string& problem) {
        error = "tracker data " + path + ": " + problem;
        return false;
    };
    // Opened without blocking (a FIFO would wait for a writer), then asked what it is: only a
    // regular file is read from.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int code = errno;
        return fail(code == ENOENT
                        ? "no such file (check the path, or make it with morvanta-target "
                          "build)"
                        : "the file cannot be opened (" + std::string(std::strerror(code)) +
                              "); check its permissions");
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer is about the very file that is read
    // below even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return fail(folder ? "is a folder, not a tracker data file; give the .mtd file inside it"
                           : "is not a regular file (a device, FIFO or socket); give a .mtd file "
                             "made by morvanta-target build");
    }
    const uint64_t total = static_cast<uint64_t>(info.st_size);
    // Reads up to `size` bytes at `out`; the count read, or -1 on a read error.
    auto readAll = [&](uint8_t* out, size_t size) -> long long {
        size_t done = 0;
        // read may return fewer bytes than asked for, so it is repeated until the buffer is full
        // or the file ends. An interruption by a signal is simply tried again.
        while (done < size) {
            const ssize_t got = ::read(fd, out + done, size - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return -1;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        return static_cast<long long>(done);
    };
    // Only the header is read at first, so its declared size can be checked against the file's
    // before memory is set aside for the payload.
    std::vector<uint8_t> bytes(HEADER_SIZE);
    const long long headerRead = readAll(bytes.data(), HEADER_SIZE);
    uint32_t payloadSize = 0;
    std::string problem;
    if (headerRead < 0) {
        ::close(fd);
        return fail("the file cannot be read (" + std::string(std::strerror(errno)) + ")");
    }
    // A file shorter than the header gives a small `headerRead` and is refused while the header is
    // parsed; std::max keeps the size arithmetic from wrapping.
    if (!CheckHeader(bytes.data(), static_cast<size_t>(headerRead),
                     std::max<uint64_t>(total, HEADER_SIZE), payloadSize, problem)) {
        ::close(fd);
        return fail(problem);
    }
    // resize keeps the header already read, because Decode expects the file from its first byte.
    bytes.resize(HEADER_SIZE + payloadSize);
    const long long payloadRead = readAll(bytes.data() + HEADER_SIZE, payloadSize);
    ::close(fd);
    // The header check found the file long enough, so a short count means it shrank in between,
    // and -1 means a read error.
    if (payloadRead != static_cast<long long>(payloadSize)) {
        return fail("the file changed or could not be read while it was read; try again");
    }
    return Decode(bytes, path, data, error);
}

// Works on bytes in memory; `label` only names the source in messages. `data` is replaced on
// success and left as it was on any failure.
bool TrackerDataFile::Decode(const std::vector<uint8_t>& bytes, const std::string& label,
                             TrackerData& data, std::string& error) {
    auto fail = [&](const std::string& problem) {
        error = "tracker data " + label + ": " + problem;
        return false;
    };
    const std::string rebuild = "; rebuild it with morvanta-target build";
    uint32_t payloadSize = 0;
    std::string problem;
    if (!CheckHeader(bytes.data(), bytes.size(), std::max<uint64_t>(bytes.size(), HEADER_SIZE),
                     payloadSize, problem)) {
        return fail(problem);
    }
    uint32_t checksum = 0;
    // The checksum follows 8 bytes of signature, 4 of version and 4 of size. The header check has
    // already made sure that these bytes are there.
    ByteReader(bytes.data() + 16, 4).U32(checksum);
    const uint8_t* payload = bytes.data() + HEADER_SIZE;
    // Covers the payload only; damage to the header shows up in the checks on its own fields.
    if (Crc32(payload, payloadSize) != checksum) {
        return fail("corrupt: checksum mismatch" + rebuild);
    }

    // The checksum matched, so any inconsistency below was written that way: report it as
    // invalid content.
    ByteReader in(payload, payloadSize);
    const std::string cut = "invalid: the data ends early";
    TrackerData result;
    uint16_t nameLength = 0;
    if (!in.U16(nameLength)) {
        return fail(cut);
    }
    // Checked before the resize, and reported apart from a badly encoded name, so the message can
    // give the length.
    if (nameLength == 0 || nameLength > MAX_NAME_LENGTH) {
        return fail("invalid: target name length " + std::to_string(nameLength) +
                    " (1 to 64 allowed)");
    }
    result.name.resize(nameLength);
    if (!in.Bytes(reinterpret_cast<uint8_t*>(result.name.data()), nameLength)) {
        return fail(cut);
    }
    if (!ValidName(result.name)) {
        return fail("invalid: the target name holds control characters or is not valid UTF-8");
    }
    if (!in.F32(result.widthMm)) {
        return fail(cut);
    }
    // The same limits as in Validate, so a width that was accepted for writing can be read back.
    if (!std::isfinite(result.widthMm) || result.widthMm <= 0.0f || result.widthMm > 10000.0f) {
        return fail("invalid: physical width " + std::to_string(result.widthMm) +
                    " mm (must be above 0 and at most 10000)");
    }
    uint16_t width = 0, height = 0;
    if (!in.U16(width) || !in.U16(height)) {
        return fail(cut);
    }
    if (width == 0 || height == 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
        return fail("invalid: reference image size " + std::to_string(width) + "x" +
                    std::to_string(height) + " (1 to 4096 pixels a side)");
    }
    // Compared before the image is allocated, so a small file cannot claim a large picture. It
    // also means the row reads below cannot fail, which is why their results are not looked at.
    if (in.Remaining() < static_cast<size_t>(width) * height) {
        return fail(cut + " inside the reference image");
    }
    result.reference.create(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y) {
        in.Bytes(result.reference.ptr<uint8_t>(y), width);
    }
    uint32_t levelCount = 0;
    if (!in.U32(levelCount)) {
        return fail(cut);
    }
    if (levelCount == 0 || levelCount > MAX_LEVELS) {
        return fail("invalid: " + std::to_string(levelCount) + " feature levels (1 to 8 allowed)");
    }
    // 20 bytes of floats and 32 of descriptor, 52 per feature, as Encode writes them.
    constexpr size_t FEATURE_BYTES = 5 * 4 + DESCRIPTOR_BYTES;
    for (uint32_t l = 0; l < levelCount; ++l) {
        FeatureLevel level;
        uint32_t count = 0;
        if (!in.F32(level.scale) || !in.U32(count)) {
            return fail(cut);
        }
        // Scale is relative to the reference image, so 1 is full size and no level may be larger.
        if (!std::isfinite(level.scale) || level.scale <= 0.0f || level.scale > 1.0f) {
            return fail("invalid: feature level " + std::to_string(l) + " has scale " +
                        std::to_string(level.scale) + " (must be in (0, 1])");
        }
        if (count > MAX_FEATURES_PER_LEVEL) {
            return fail("invalid: feature level " + std::to_string(l) + " claims " +
                        std::to_string(count) + " features (at most 20000)");
        }
        // With the count limited above, the product stays small: 20000 features take 1,040,000
        // bytes. Passing this check guarantees every read in the loop below, so those go
        // unchecked.
        if (in.Remaining() < count * FEATURE_BYTES) {
            return fail(cut + " inside feature level " + std::to_string(l));
        }
        level.points.resize(count);
        level.descriptors.create(static_cast<int>(count), DESCRIPTOR_BYTES, CV_8UC1);
        for (uint32_t i = 0; i < count; ++i) {
            ::cv::KeyPoint& point = level.points[i];
            in.F32(point.pt.x);
            in.F32(point.pt.y);
            in.F32(point.size);
            in.F32(point.angle);
            in.F32(point.response);
            in.Bytes(level.descriptors.ptr<uint8_t>(static_cast<int>(i)), DESCRIPTOR_BYTES);
            point.octave = static_cast<int>(l);
            // Positions are in reference pixels whatever the level, hence the one comparison with
            // the full width and height. A point exactly on the right or lower edge is accepted.
            // NaN needs the isfinite tests because it would pass the comparisons.
            if (!std::isfinite(point.pt.x) || !std::isfinite(point.pt.y) || point.pt.x < 0.0f ||
                point.pt.y < 0.0f || point.pt.x > width || point.pt.y > height ||
                !std::isfinite(point.size) || !std::isfinite(point.angle)) {
                return fail("invalid: feature " + std::to_string(i) + " of level " +
                            std::to_string(l) + " lies outside the reference image");
            }
        }
        result.levels.push_back(std::move(level));
    }
    // Bytes left over mean that the counts and the content disagree, even though the checksum
    // matched.
    if (in.Remaining() != 0) {
        return fail("invalid: " + std::to_string(in.Remaining()) +
                    " unused bytes at the end of the data");
    }
    // The only place where the caller's object changes, after the last check has passed.
    data = std::move(result);
    return true;
}

}  // namespace tracking::cv
