#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "design/layer.h"
#include "design/layercanvas.h"
#include "penfile/linepass.h"
#include "penfile/passcodes.h"

// A pass and the layer decoded from it, on a canvas without a window.
struct LayerFixture {
    CLinePass bytes;
    CHeadlessCanvas canvas;
    std::unique_ptr<CLayer> layer;

    explicit LayerFixture(std::initializer_list<int> pass)
    {
        for (int b : pass)
            bytes.push_back(static_cast<std::uint8_t>(b));
        layer = std::make_unique<CLayer>(bytes, canvas);
    }
    explicit LayerFixture(std::vector<std::uint8_t> pass)
    {
        bytes.assign(pass.begin(), pass.end());
        layer = std::make_unique<CLayer>(bytes, canvas);
    }

    // The i-th object of the ring.
    CDesignObject* At(int i) const { return layer->GetObjects().at(static_cast<std::size_t>(i)); }

    // Every object in words, in ring order.
    std::vector<std::string> Words() const
    {
        std::vector<std::string> words;
        for (const CDesignObject* o : layer->GetObjects())
            words.push_back(DescribeInWords(*o));
        return words;
    }

    std::vector<int> Bytes() const { return {bytes.begin(), bytes.end()}; }
};

using Words = std::vector<std::string>;
using Bytes = std::vector<int>;
