// The window's own text (the pause and help overlays, the heap panel) through SDL2_ttf
// with a Debian font (DejaVu Sans, fonts-dejavu-core): lines laid out in a box, wrapped at
// word breaks to its width, on a translucent dark backdrop over the picture.
#ifndef DEMO3D_HOST_WINDOW_TEXT_H
#define DEMO3D_HOST_WINDOW_TEXT_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HeapPanel.h"

struct SDL_Surface;
struct _TTF_Font;

struct TextLine {
    std::string text;
    bool emphasised = false;  // drawn in the highlight's colour
    bool indented = false;    // set in from the left, wrapped lines too
};

struct TextBox {
    int x;
    int y;
    int width;
    int height;
};

class WindowText {
public:
    // The window's text, or null with the reason (no font, SDL2_ttf failed).
    static std::unique_ptr<WindowText> Open(std::string* why);

    ~WindowText();
    WindowText(const WindowText&) = delete;
    WindowText& operator=(const WindowText&) = delete;

    // The text broken at spaces (and its own line breaks, taken as spaces) so that each
    // piece measures at most width (a word longer than that stands alone on its line).
    static std::vector<std::string> Wrap(const std::string& text, int width,
                                         const std::function<int(const std::string&)>& measure);

    // The heap panel's lines as the window sets them: headings emphasised, details indented.
    static std::vector<TextLine> OfPanel(const std::vector<PanelLine>& lines);

    // Dims the box and draws the lines in it from its top (centred when centred), at a
    // font size of pixels; lines that do not fit the box's height are left out.
    void DrawBox(SDL_Surface* target, TextBox box, const std::vector<TextLine>& lines, int pixels, bool centred);

private:
    explicit WindowText(std::string path);
    _TTF_Font* Font(int pixels);

    std::string path;
    std::map<int, _TTF_Font*> fonts;  // by size
};

#endif
