// The windows of page setup and imposition that start-up creates.
#pragma once

#include "layout/cost_form.h"
#include "layout/cut_form.h"
#include "layout/foot_form.h"
#include "layout/imposition_form.h"
#include "layout/margin_form.h"
#include "layout/mix_form.h"
#include "layout/o2n_form.h"
#include "layout/page_set_form.h"
#include "layout/parity_form.h"
