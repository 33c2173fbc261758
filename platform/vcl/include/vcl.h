// The whole class library, as a form unit includes it.
#ifndef VCL_H
#define VCL_H

#include <vcl/system.h>
#include <vcl/classes.h>
#include <vcl/graphics.h>
#include <vcl/jpeg.h>
#include <vcl/controls.h>
#include <vcl/stdctrls.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>

#endif
