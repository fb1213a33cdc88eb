#pragma once

// The drill logic, free of any window system. PracticeState holds one run;
// NewProblem and CheckAnswer change it and write what the pupil sees through
// a PracticeView; BuildReport turns the two counters into the results
// window's lines and rating. The random source is a parameter, so a test can
// script every draw.

#include "practice.h"
#include "report.h"
