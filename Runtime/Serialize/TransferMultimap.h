#pragma once

#include <map>
#include <utility>
#include <vector>

namespace Mirel
{

// A multimap stored as a map: its element count, then each key and value in
// key order; read back element by element, equal keys kept in stored order.
// `beforeRead` runs just before the elements are read (a count check that
// reports a damaged file, say).
template <class TransferFunction, class Key, class Value, class BeforeRead>
void TransferMultimapAsMap(TransferFunction& transfer, std::multimap<Key, Value>& container, const char* name,
                           BeforeRead beforeRead)
{
    typedef std::vector<std::pair<Key, Value>> Elements;
    if constexpr (TransferFunction::IsTypeTree())
    {
        std::map<Key, Value> shape;
        transfer.Transfer(shape, name);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        Elements elements;
        beforeRead();
        transfer.Transfer(elements, name);
        container.clear();
        for (auto& element : elements)
            container.emplace(std::move(element.first), std::move(element.second));
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        Elements elements(container.begin(), container.end());
        transfer.Transfer(elements, name);
    }
    else
    {
        for (auto& element : container)
            transfer.Transfer(element.second, "second");
    }
}

template <class TransferFunction, class Key, class Value>
void TransferMultimapAsMap(TransferFunction& transfer, std::multimap<Key, Value>& container, const char* name)
{
    TransferMultimapAsMap(transfer, container, name, [] {});
}

} // namespace Mirel
