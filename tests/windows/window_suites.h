#pragma once

// The window tests are Qt Test classes in one executable; each file registers
// its class here, and the executable runs the one named on its command line
// (CTest runs each as a test of its own).

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace jiajian::testing {

struct Suite {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<Suite>& Suites();

template <typename T>
struct RegisterSuite {
    explicit RegisterSuite(const char* name) {
        Suites().push_back({name, [] { return std::make_unique<T>(); }});
    }
};

}  // namespace jiajian::testing
