#pragma once

#include "ShapingKernels.h"

#include <gtest/gtest.h>

// Runs a check once for every vector path this processor has, each forced in turn,
// and leaves the widest one in use afterwards.
template <typename Check>
void forEachVectorPath (Check&& check)
{
    for (const auto path : shaping::allVectorPaths)
    {
        const auto* kernels = shaping::kernelsFor (path);
        if (kernels == nullptr)
            continue;

        SCOPED_TRACE (kernels->name);
        shaping::forcePath (path);
        check();
    }
    shaping::useWidestPath();
}
