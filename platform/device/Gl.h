#pragma once
// The OpenGL 3.3 core entry points, through the system's GL headers (no loader: fac_device defines
// GL_GLEXT_PROTOTYPES and libGL exports the core functions). Include this, never GL/gl.h directly.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
