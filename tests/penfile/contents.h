/*
 * Copies the passes of a line style, or of all styles in a document, into plain byte vectors, and
 * builds a style back from such vectors. An empty pass becomes an empty vector, so lists stay
 * aligned with the pass indices.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "penfile/linestyle.h"
#include "penfile/pendocument.h"

// Plain byte views of line styles and documents, so tests compare whole contents at once.
using Bytes = std::vector<std::uint8_t>;

inline std::vector<Bytes> PassesOf(const CLineStyle& style)
{
    std::vector<Bytes> passes;
    for (const auto& pass : style)
        passes.emplace_back(pass->begin(), pass->end());
    return passes;
}

inline std::vector<std::vector<Bytes>> ContentsOf(const CPenDocument& doc)
{
    std::vector<std::vector<Bytes>> styles;
    for (const auto& style : doc.LineStyles())
        styles.push_back(PassesOf(*style));
    return styles;
}

inline CLineStyle StyleOf(const std::vector<Bytes>& passes)
{
    CLineStyle style;
    for (const Bytes& p : passes)
        style.AddPass(CLinePass(p.begin(), p.end()));
    return style;
}
