// The phaser's parameter object: its rows over the framework's block adapter; every group, the
// program load and the controller input are the row-driven defaults. Created by the plug-in
// module (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "phaser_derive.h"
#include "phaser_dsp.h"
#include "phaser_program.h"

class PhaserParams : public DspEffect<PhaserProgram, PhaserSettings, PhaserDsp>, public PhaserRows {
public:
    PhaserParams();
};
