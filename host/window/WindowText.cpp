/*
 * Draws wrapped text in translucent boxes on an SDL surface. Open finds the font file, starts
 * SDL2_ttf and proves the font opens before handing out an object. DrawBox then takes a font from
 * the cache that Font fills by size, has Wrap break each line to the room it has, and blits the
 * pieces one below another.
 */
#include "WindowText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "FontFile.h"
#include "MessageText.h"
#include "SkinComposer.h"

namespace {

constexpr SDL_Color kText = {0xF1, 0xF3, 0xF6, 0xFF};
constexpr SDL_Color kEmphasis = {SkinComposer::kHighlight[0], SkinComposer::kHighlight[1], SkinComposer::kHighlight[2],
                                 0xFF};
// The backdrop: the window's background, three quarters opaque.
constexpr uint8_t kBackdropAlpha = 0xC0;

}  // namespace

std::unique_ptr<WindowText> WindowText::Open(std::string* why)
{
    const std::string found = FontFile::Find(why);
    if (found.empty()) {
        return nullptr;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        *why = std::string("SDL2_ttf does not start: ") + TTF_GetError();
        return nullptr;
    }
    // From here the destructor undoes the start of SDL2_ttf, on the failing return below as well.
    std::unique_ptr<WindowText> text(new WindowText(found));
    // Size 12 is only a trial that the file opens as a font; it stays in the cache for later use.
    if (text->Font(12) == nullptr) {
        *why = "SDL2_ttf cannot open " + MessageText::Quoted(found) + ": " + TTF_GetError();
        return nullptr;
    }
    return text;
}

WindowText::WindowText(std::string path_) : path(std::move(path_)) {}

WindowText::~WindowText()
{
    // Fonts must be closed while SDL2_ttf still runs, so this comes before TTF_Quit.
    for (auto& [size, font] : fonts) {
        TTF_CloseFont(font);
    }
    fonts.clear();
    TTF_Quit();
}

TTF_Font* WindowText::Font(int pixels)
{
    // Clamped before the lookup, so sizes 3 and 6 share one cached font.
    pixels = std::clamp(pixels, 6, 200);
    auto found = fonts.find(pixels);
    if (found != fonts.end()) {
        return found->second;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixels);
    // A failed open is not cached; the next call for that size tries again.
    if (font != nullptr) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        fonts[pixels] = font;
    }
    return font;
}

// Greedy: each word joins the current line unless the result measures too wide. With one unit per
// character and width 7, "one two three" gives "one two" and "three".
std::vector<std::string> WindowText::Wrap(const std::string& text, int width,
                                          const std::function<int(const std::string&)>& measure)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        // A line break in the text is a space here: the box sets its own.
        size_t space = text.find_first_of(" \n", at);
        std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        // Two spaces in a row, or one at the start, give an empty word; skipping it folds them
        // away.
        if (word.empty()) {
            continue;
        }
        std::string longer = line.empty() ? word : line + " " + word;
        // An empty line takes its word unmeasured, so an overlong word still gets placed and no
        // empty line comes before it.
        if (!line.empty() && measure(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // Empty text still yields one empty line, which keeps its height as a blank row in DrawBox.
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<TextLine> WindowText::OfPanel(const std::vector<PanelLine>& lines)
{
    std::vector<TextLine> set;
    for (const PanelLine& line : lines) {
        set.push_back(TextLine{line.text, line.heading, !line.heading});
    }
    return set;
}

void WindowText::DrawBox(SDL_Surface* target, TextBox box, const std::vector<TextLine>& lines, int pixels,
                         bool centred)
{
    TTF_Font* font = Font(pixels);
    if (font == nullptr) {
        return;
    }
    SDL_Rect area{box.x, box.y, box.width, box.height};
    SDL_Surface* backdrop = SDL_CreateRGBSurfaceWithFormat(0, box.width, box.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (backdrop != nullptr) {
        SDL_FillRect(backdrop, nullptr,
                     SDL_MapRGBA(backdrop->format, SkinComposer::kBackground[0], SkinComposer::kBackground[1],
                                 SkinComposer::kBackground[2], kBackdropAlpha));
        SDL_SetSurfaceBlendMode(backdrop, SDL_BLENDMODE_BLEND);
        // SDL writes the rectangle it really drew back into area, so area is now the box clipped
        // to the target; the layout below keeps to box.
        SDL_BlitSurface(backdrop, nullptr, target, &area);
        SDL_FreeSurface(backdrop);
    }
    int margin = std::max(2, pixels / 2);
    int indent = pixels;
    int skip = TTF_FontLineSkip(font);
    auto measure = [font](const std::string& text) {
        int width = 0;
        int height = 0;
        TTF_SizeUTF8(font, text.c_str(), &width, &height);
        return width;
    };
    struct Placed {
        std::string text;
        bool emphasised;
        int left;
    };
    std::vector<Placed> placed;
    for (const TextLine& line : lines) {
        int left = margin + (line.indented ? indent : 0);
        // Wrapped pieces keep their line's left edge, and the indent narrows the width they are
        // measured against.
        for (const std::string& piece : Wrap(line.text, box.width - left - margin, measure)) {
            placed.push_back(Placed{piece, line.emphasised, left});
        }
    }
    // With pixels 16 the margin is 8; a box 100 high and a skip of 19 hold (100 - 16) / 19 = 4
    // lines. The inner max keeps the divisor above zero.
    int fitting = std::max(0, (box.height - 2 * margin) / std::max(1, skip));
    if (placed.size() > static_cast<size_t>(fitting)) {
        placed.resize(static_cast<size_t>(fitting));
    }
    int top = box.y + (centred ? (box.height - static_cast<int>(placed.size()) * skip) / 2 : margin);
    for (const Placed& line : placed) {
        if (!line.text.empty()) {
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.text.c_str(), line.emphasised ? kEmphasis : kText);
            if (rendered != nullptr) {
                int left = centred ? box.x + (box.width - rendered->w) / 2 : box.x + line.left;
                SDL_Rect place{left, top, rendered->w, rendered->h};
                // Wrap lets an overlong word through, so the clip keeps it from spilling out of
                // the box.
                SDL_SetClipRect(target, &area);
                SDL_BlitSurface(rendered, nullptr, target, &place);
                SDL_SetClipRect(target, nullptr);
                SDL_FreeSurface(rendered);
            }
        }
        // Advances for blank lines and failed renderings too, so the later lines keep their
        // places.
        top += skip;
    }
}
