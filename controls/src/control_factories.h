// The factories of the control classes, one per row of the class table.
#pragma once

#include "button_control.h"
#include "fader_control.h"
#include "graph_plot_control.h"
#include "label_control.h"
#include "meter_control.h"
#include "plate_control.h"
#include "plot_control.h"
