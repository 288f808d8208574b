#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "penfile/pendocument.h"

// Line styles written as tables of passes, in and out of documents and pen files, for the
// check and conversion tests of the library and the CLI.
namespace styletables {

using Styles = std::vector<std::vector<CLinePass>>;

// Appends the line styles to doc, empty passes included, in one gesture.
inline void Fill(CPenDocument& doc, const Styles& styles)
{
    CGestureScope fill(doc, "Fill");
    for (const auto& passes : styles) {
        auto style = std::make_unique<CLineStyle>();
        for (const CLinePass& pass : passes)
            style->AddPass(pass);
        doc.AddLineStyle(std::move(style));
    }
}

inline Styles Contents(const CPenDocument& doc)
{
    Styles styles;
    for (const auto& style : doc.LineStyles()) {
        styles.emplace_back();
        for (const auto& pass : *style)
            styles.back().push_back(*pass);
    }
    return styles;
}

// The pen file as the editor saves it (empty passes are left out).
inline std::vector<std::uint8_t> PenFile(const Styles& styles)
{
    CPenDocument doc;
    Fill(doc, styles);
    return doc.Store();
}

inline Styles Passes(const std::vector<std::uint8_t>& file)
{
    CPenDocument doc;
    doc.Load(file);
    return Contents(doc);
}

} // namespace styletables
