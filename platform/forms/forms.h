// The forms layer of the installation programs: forms, controls, folder lists and ini files.
#pragma once

#include "controls.h"
#include "folder_lists.h"
#include "form.h"
#include "ini_file.h"
