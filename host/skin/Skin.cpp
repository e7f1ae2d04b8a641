/*
 * Reads a skin from its folder, checks it, and then answers which key lies at a pixel or has a
 * code, and which picture suits a scale. Load reads the base picture before the description is
 * checked, because the screen and the keys must fit its size, and reads the larger renderings
 * last. The checks on the description throw a Fault, which Describe turns into an error text,
 * while the file readers return false and fill the error themselves. Load gathers everything in a
 * local Skin, so a failure leaves the caller's skin untouched.
 */
#include "Skin.h"

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "MessageText.h"

namespace {

using nlohmann::json;

// The fault in one file of the skin, carried out of the checks below.
struct Fault {
    // Worded without the file's path, which Describe puts in front when it catches the fault.
    std::string message;
};

using MessageText::Quoted;

// nlohmann's messages quote the bytes it read raw ("...; last read: '<bytes>'; expected
// ...", "number overflow parsing '<bytes>'"): those bytes quoted as every value of a skin
// is, and the rest escaped too.
std::string ReadableParseMessage(const std::string& message)
{
    constexpr size_t kMostOfMessage = 160;
    for (const std::string marker : {"last read: '", "parsing '"}) {
        size_t start = message.find(marker);
        if (start == std::string::npos) {
            continue;
        }
        start += marker.size();
        // Searched from the end, because the raw bytes may themselves contain this text.
        size_t end = message.rfind("'; expected ");
        if (end == std::string::npos || end < start) {
            // With no such tail, the raw bytes must run up to a quote that ends the message.
            end = !message.empty() && message.back() == '\'' ? message.size() - 1 : std::string::npos;
        }
        if (end == std::string::npos || end < start) {
            break;
        }
        // start - 1 and end + 1 drop nlohmann's own quotes, as Quoted stands in for them. In
        // "number overflow parsing '1e999'" start is 25 and end is 30, so Quoted gets 1e999, and
        // the rest after the closing quote is empty.
        return MessageText::Escaped(message.substr(0, start - 1), kMostOfMessage) +
               Quoted(message.substr(start, end - start)) + MessageText::Escaped(message.substr(end + 1), kMostOfMessage);
    }
    return MessageText::Escaped(message, kMostOfMessage);
}

// The result refers into the caller's JSON, so it lasts no longer than object does.
const json& Member(const json& object, const char* key, const std::string& where)
{
    auto found = object.find(key);
    if (found == object.end()) {
        throw Fault{where + " has no " + Quoted(key)};
    }
    return *found;
}

int64_t Whole(const json& value, const std::string& what)
{
    // The way the number is written matters: 3.0 is parsed as floating point and refused, although
    // its value is whole.
    if (!value.is_number_integer()) {
        throw Fault{what + " is not a whole number"};
    }
    // Whatever fits in a picture's side, with room to add two without overflow.
    constexpr int64_t kLimit = 1 << 20;
    // Large unsigned values are caught before the conversion to int64_t, which would turn
    // 18446744073709551615 into -1 and let it through the range check. They become kLimit + 1,
    // which that check refuses.
    int64_t number = value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(kLimit)
                         ? kLimit + 1
                         : value.get<int64_t>();
    if (number < -kLimit || number > kLimit) {
        throw Fault{what + " is out of range"};
    }
    return number;
}

// Zero is refused too, so no rectangle read from a description is empty.
int64_t Side(const json& value, const std::string& what)
{
    int64_t side = Whole(value, what);
    if (side < 1 || side > Skin::kLargestSide) {
        throw Fault{what + " is " + std::to_string(side) + ", not from 1 to " + std::to_string(Skin::kLargestSide)};
    }
    return side;
}

std::string Describe(const SkinRect& rect)
{
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at (" + std::to_string(rect.x) + ", " +
           std::to_string(rect.y) + ")";
}

// The sums are made in 64 bits so that they cannot overflow. The far edge may equal the image's
// side: x = 200 with width 40 fits an image 240 wide.
bool RectInside(const SkinRect& rect, uint32_t width, uint32_t height)
{
    return rect.x >= 0 && rect.y >= 0 && int64_t{rect.x} + rect.width <= int64_t{width} &&
           int64_t{rect.y} + rect.height <= int64_t{height};
}

// Needs the skin's width and height set already, since regions are checked against them. seen is
// shared by all keys of one description to catch repeats. Messages name the entry by its index
// until its key name is known to be good, and by that name afterwards.
KeyRegion ReadKey(const json& entry, size_t index, const Skin& skin, std::set<std::string>* seen)
{
    std::string where = "keys[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
        throw Fault{where + " is not an object"};
    }
    const json& key = Member(entry, "key", where);
    if (!key.is_string()) {
        throw Fault{where + ".key is not a string"};
    }
    std::string name = key.get<std::string>();
    uint16_t code = 0;
    if (!KeyRegion::CodeOf(name, &code)) {
        throw Fault{where + ": unknown key " + Quoted(name) + " (known: " + KeyRegion::KnownNames() + ")"};
    }
    if (!seen->insert(name).second) {
        throw Fault{where + ": key " + Quoted(name) + " appears more than once"};
    }
    where = "key " + Quoted(name);
    bool hasRect = entry.contains("rect");
    bool hasPolygon = entry.contains("polygon");
    // Equal flags mean both shapes were given or neither was.
    if (hasRect == hasPolygon) {
        throw Fault{where + " needs exactly one of \"rect\" and \"polygon\""};
    }
    if (hasRect) {
        const json& rect = entry["rect"];
        if (!rect.is_array() || rect.size() != 4) {
            throw Fault{where + ": \"rect\" is not [x, y, width, height]"};
        }
        SkinRect region{static_cast<int32_t>(Whole(rect[0], where + "'s x")),
                        static_cast<int32_t>(Whole(rect[1], where + "'s y")),
                        static_cast<int32_t>(Side(rect[2], where + "'s width")),
                        static_cast<int32_t>(Side(rect[3], where + "'s height"))};
        if (!RectInside(region, skin.width, skin.height)) {
            throw Fault{where + "'s region " + Describe(region) + " lies outside the image of " +
                        std::to_string(skin.width) + "x" + std::to_string(skin.height)};
        }
        int64_t radius = 0;
        if (entry.contains("radius")) {
            radius = Whole(entry["radius"], where + "'s radius");
            // Doubling the radius avoids rounding the half: a shorter side of 21 allows 10 (20)
            // and refuses 11 (22). KeyRegion::Rectangle would quietly reduce a larger radius,
            // whereas here the skin's writer is told of it.
            if (radius < 0 || 2 * radius > std::min(region.width, region.height)) {
                throw Fault{where + "'s radius " + std::to_string(radius) + " is not from 0 to half its shorter side"};
            }
        }
        return KeyRegion::Rectangle(name, code, region, static_cast<int32_t>(radius));
    }
    const json& polygon = entry["polygon"];
    if (!polygon.is_array() || polygon.size() < 3 || polygon.size() > Skin::kLargestCorners) {
        throw Fault{where + ": \"polygon\" is not a list of 3 to " + std::to_string(Skin::kLargestCorners) +
                    " corners [x, y]"};
    }
    std::vector<SkinPoint> corners;
    for (const json& corner : polygon) {
        if (!corner.is_array() || corner.size() != 2) {
            throw Fault{where + ": a corner of \"polygon\" is not [x, y]"};
        }
        SkinPoint point{static_cast<int32_t>(Whole(corner[0], where + "'s corner x")),
                        static_cast<int32_t>(Whole(corner[1], where + "'s corner y"))};
        // A corner is a point on the pixel grid, not a pixel, so x may equal the width and y the
        // height; otherwise no polygon could reach the last column or row.
        if (point.x < 0 || point.y < 0 || point.x > static_cast<int64_t>(skin.width) ||
            point.y > static_cast<int64_t>(skin.height)) {
            throw Fault{where + "'s corner (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                        ") lies outside the image of " + std::to_string(skin.width) + "x" +
                        std::to_string(skin.height)};
        }
        corners.push_back(point);
    }
    return KeyRegion::Polygon(name, code, std::move(corners));
}

// The skin's width and height must be set before this runs. Fields are filled as they pass, so a
// fault further on leaves the earlier ones written; Load therefore hands in a skin it can throw
// away.
void ReadDescription(const json& root, Skin* skin)
{
    if (!root.is_object()) {
        throw Fault{"the description is not a JSON object"};
    }
    const json& name = Member(root, "name", "the description");
    if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().size() > 64) {
        throw Fault{"\"name\" is not a string of 1 to 64 characters"};
    }
    skin->name = name.get<std::string>();
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be
    // negative there, and would pass for control characters.
    for (char c : skin->name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            throw Fault{"\"name\" holds a control character"};
        }
    }

    const json& screen = Member(root, "screen", "the description");
    if (!screen.is_object()) {
        throw Fault{"\"screen\" is not an object"};
    }
    skin->screen = SkinRect{static_cast<int32_t>(Whole(Member(screen, "x", "\"screen\""), "the screen's x")),
                            static_cast<int32_t>(Whole(Member(screen, "y", "\"screen\""), "the screen's y")),
                            static_cast<int32_t>(Side(Member(screen, "width", "\"screen\""), "the screen's width")),
                            static_cast<int32_t>(Side(Member(screen, "height", "\"screen\""), "the screen's height"))};
    if (!RectInside(skin->screen, skin->width, skin->height)) {
        throw Fault{"the screen " + Describe(skin->screen) + " lies outside the image of " +
                    std::to_string(skin->width) + "x" + std::to_string(skin->height)};
    }

    const json& device = Member(root, "device", "the description");
    if (!device.is_object()) {
        throw Fault{"\"device\" is not an object"};
    }
    // The device's size is held to the range of a side but not compared with the screen's
    // rectangle, so the two may differ.
    skin->deviceWidth = static_cast<uint32_t>(Side(Member(device, "width", "\"device\""), "the device's width"));
    skin->deviceHeight = static_cast<uint32_t>(Side(Member(device, "height", "\"device\""), "the device's height"));

    const json& keys = Member(root, "keys", "the description");
    if (!keys.is_array() || keys.size() > Skin::kLargestKeys) {
        throw Fault{"\"keys\" is not a list of at most " + std::to_string(Skin::kLargestKeys) + " keys"};
    }
    // One set serves the whole list, and the keys are stored in the order of the file, which
    // decides what KeyAt finds first where keys overlap.
    std::set<std::string> seen;
    for (size_t index = 0; index < keys.size(); ++index) {
        skin->keys.push_back(ReadKey(keys[index], index, *skin, &seen));
    }
}

// picture->scale is read here, not set: it must hold the picture's scale on entry, because the
// size limit grows with it.
bool ReadImage(const std::string& path, SkinPicture* picture, std::string* error)
{
    std::error_code missing;
    // The overloads taking an error_code report trouble through it instead of throwing, so a path
    // that cannot be examined ends in an error text too.
    if (!std::filesystem::is_regular_file(path, missing)) {
        *error = path + ": " + (std::filesystem::exists(path, missing) ? "not a file" : "no such file");
        return false;
    }
    png_image image{};
    // libpng's simplified interface expects a zeroed structure with its version filled in before
    // the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": not a PNG image (" + image.message + ")";
        png_image_free(&image);
        return false;
    }
    // The size is known from the file's header at this point, so it is checked before any memory
    // is taken for the pixels.
    uint32_t largest = Skin::kLargestSide * picture->scale;
    if (image.width < 1 || image.height < 1 || image.width > largest || image.height > largest) {
        *error = path + ": the image is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 ", larger than " + std::to_string(largest) + " on a side";
        png_image_free(&image);
        return false;
    }
    // Asking for RGBA makes libpng convert whatever the file holds to four bytes a pixel, which is
    // what the buffer is sized for: 240x320 takes 307200 bytes. The row stride of 0 passed below
    // means rows without padding.
    image.format = PNG_FORMAT_RGBA;
    picture->rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) {
        *error = path + ": the image cannot be read (" + image.message + ")";
        png_image_free(&image);
        return false;
    }
    picture->width = image.width;
    picture->height = image.height;
    return true;
}

// The renderings at larger scales that lie beside skin.png, each exactly that many times
// its size.
bool ReadRenderings(const std::string& folder, Skin* skin, std::string* error)
{
    // A scale without a file is passed over, so gaps are fine, but a rendering that is there and
    // wrong fails the whole skin. For a base of 240x320, the one at scale 2 must be 480x640.
    for (uint32_t scale = 2; scale <= Skin::kLargestRendering; ++scale) {
        std::string path = (std::filesystem::path(folder) / Skin::ImageFile(scale)).string();
        std::error_code problem;
        if (!std::filesystem::exists(path, problem)) {
            continue;
        }
        SkinPicture picture;
        picture.scale = scale;
        if (!ReadImage(path, &picture, error)) {
            return false;
        }
        if (picture.width != skin->width * scale || picture.height != skin->height * scale) {
            *error = path + ": the image is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                     ", not " + std::to_string(scale) + " times " + Skin::kImageFile + "'s " +
                     std::to_string(skin->width) + "x" + std::to_string(skin->height);
            return false;
        }
        skin->pictures.push_back(std::move(picture));
    }
    return true;
}

bool ReadText(const std::string& path, std::string* text, std::string* error)
{
    std::error_code problem;
    if (!std::filesystem::is_regular_file(path, problem)) {
        *error = path + ": " + (std::filesystem::exists(path, problem) ? "not a file" : "no such file");
        return false;
    }
    uintmax_t size = std::filesystem::file_size(path, problem);
    // The size is checked before reading, so an oversized file is never brought into memory.
    if (problem || size > Skin::kLargestDescription) {
        *error = path + ": " + (problem ? problem.message() : "larger than " +
                                                                  std::to_string(Skin::kLargestDescription) + " bytes");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    // An empty file sets the fail bit of contents, not of in, so it passes as empty text, and Load
    // then refuses it as not being JSON.
    if (!in && !in.eof()) {
        *error = path + ": cannot be read";
        return false;
    }
    *text = contents.str();
    return true;
}

}  // namespace

bool Skin::Describe(const std::string& text, const std::string& path, Skin* skin, std::string* error)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& problem) {
        // A syntax error, or a number too large for a double (out_of_range, not a
        // parse_error). nlohmann's message begins with its own tag, which says nothing to
        // a person.
        std::string message = problem.what();
        // The first "] " is the one that closes the tag; a later one could belong to the bytes
        // quoted from the file.
        size_t tag = message.find("] ");
        *error = path + ": not valid JSON: " + ReadableParseMessage(tag == std::string::npos ? message : message.substr(tag + 2));
        return false;
    }
    try {
        // The regions are checked against skin->width and skin->height, so the caller sets both
        // beforehand.
        ReadDescription(root, skin);
    } catch (const Fault& fault) {
        *error = path + ": " + fault.message;
        return false;
    } catch (const json::exception& problem) {
        *error = path + ": " + ReadableParseMessage(problem.what());
        return false;
    }
    return true;
}

bool Skin::Load(const std::string& folder, Skin* skin, std::string* error)
{
    std::string descriptionPath = (std::filesystem::path(folder) / kDescriptionFile).string();
    std::string imagePath = (std::filesystem::path(folder) / kImageFile).string();
    std::string text;
    if (!ReadText(descriptionPath, &text, error)) {
        return false;
    }
    // Whether it is JSON at all comes first: it says more than a missing picture would.
    bool isJson = false;
    try {
        isJson = json::accept(text);
    } catch (const json::exception&) {
        isJson = false;
    }
    if (!isJson) {
        Skin unused;
        // Called for its error text alone: the parse fails again before unused is filled.
        return Describe(text, descriptionPath, &unused, error);
    }
    Skin read;
    // The image before the description: its regions are checked against the image's size.
    SkinPicture picture;
    if (!ReadImage(imagePath, &picture, error)) {
        return false;
    }
    read.width = picture.width;
    read.height = picture.height;
    // The base picture goes in first, since PictureFor starts from the front, and ReadRenderings
    // appends the others behind it.
    read.pictures.push_back(std::move(picture));
    // The renderings are read only once the description has passed, so a fault in the description
    // is the one reported when both are wrong.
    if (!Describe(text, descriptionPath, &read, error) || !ReadRenderings(folder, &read, error)) {
        return false;
    }
    *skin = std::move(read);
    return true;
}

// Where keys overlap, the earliest in the description wins. The pointer refers into keys, so it
// holds only while that vector stays unchanged.
const KeyRegion* Skin::KeyAt(int32_t x, int32_t y) const
{
    for (const KeyRegion& key : keys) {
        if (key.Contains(x, y)) {
            return &key;
        }
    }
    return nullptr;
}

// Takes the largest picture whose scale divides the wanted one, so that what remains is a
// whole-number enlargement. With pictures at 1, 2 and 3, scale 4 gets the 2, scale 6 the 3, and
// scale 5 the base. pictures must not be empty, which Load ensures.
const SkinPicture& Skin::PictureFor(uint32_t scale) const
{
    const SkinPicture* chosen = &pictures.front();
    for (const SkinPicture& picture : pictures) {
        if (scale % picture.scale == 0 && picture.scale > chosen->scale) {
            chosen = &picture;
        }
    }
    return *chosen;
}

std::string Skin::ImageFile(uint32_t scale)
{
    return scale <= 1 ? kImageFile : "skin@" + std::to_string(scale) + "x.png";
}

// Null is an ordinary answer, as a description need not contain every key.
const KeyRegion* Skin::KeyWithCode(uint16_t code) const
{
    for (const KeyRegion& key : keys) {
        if (key.Code() == code) {
            return &key;
        }
    }
    return nullptr;
}
