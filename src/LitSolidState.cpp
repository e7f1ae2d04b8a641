/*
 * Flips four GL switches for lit solids and flips them back on leaving; the smooth shade model
 * stays set.
 */
#include "LitSolidState.h"

#include "GraphicsApi.h"

bool EnterLitSolidState()
{
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    return glGetError() == GL_NO_ERROR;
}

void LeaveLitSolidState()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
}
