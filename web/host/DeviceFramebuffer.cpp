/*
 * Owns an offscreen framebuffer with a colour and a depth renderbuffer. Create makes the three and
 * Bind directs drawing into them; at each swap Show copies the colour to the canvas, and Read
 * fetches it for the program. A framebuffer name of 0 stands for "none", in which case Bind and
 * Show do nothing.
 */
#include "DeviceFramebuffer.h"

#include <GLES3/gl3.h>

bool DeviceFramebuffer::Create(uint32_t width_, uint32_t height_)
{
    // Calling Create again replaces the old buffers instead of leaking them.
    Destroy();
    width = width_;
    height = height_;
    // The caller's framebuffer binding is put back below whether or not creation succeeds; the
    // renderbuffer binding ends at 0.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (!complete) {
        Destroy();
        return false;
    }
    return true;
}

void DeviceFramebuffer::Destroy()
{
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colour != 0) {
        glDeleteRenderbuffers(1, &colour);
    }
    if (depth != 0) {
        glDeleteRenderbuffers(1, &depth);
    }
    framebuffer = colour = depth = 0;
}

void DeviceFramebuffer::Bind() const
{
    if (framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
}

void DeviceFramebuffer::Show() const
{
    if (framebuffer == 0) {
        return;
    }
    // The scissor test applies to a blit; the applet's scissor is its own business.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLint w = static_cast<GLint>(width);
    GLint h = static_cast<GLint>(height);
    // Both rectangles have the same size, so pixels are copied one to one.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Sets both the read and draw bindings, so the next frame's draws do not land on the canvas.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
}

void DeviceFramebuffer::Read(std::vector<uint8_t>* rgba) const
{
    // Without a framebuffer the caller gets zeros of the last size.
    rgba->assign(static_cast<size_t>(width) * height * 4, 0);
    if (framebuffer == 0) {
        return;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // The vector has no row padding, and 4-byte pixels need none at alignment 4. With 8, a row of
    // 3 pixels would take 16 bytes instead of 12 and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
