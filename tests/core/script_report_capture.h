// Collects the error reports (caption and text) made while an object of this
// type lives, instead of showing a box.
#pragma once

#include <sstream>
#include <string>
#include <vector>

class ScriptReportCapture {
public:
    struct Report {
        std::string caption;
        std::string text;
    };

    ScriptReportCapture();
    ~ScriptReportCapture();

    std::size_t size() const { return _reports.size(); }
    const Report& operator[](std::size_t i) const { return _reports.at(i); }
    std::string all() const
    {
        std::ostringstream out;
        for (const Report& r : _reports) {
            out << r.caption << " : " << r.text << "\n";
        }
        return out.str();
    }

    void add(const std::string& caption, const std::string& text) { _reports.push_back(Report{caption, text}); }

private:
    std::vector<Report> _reports;
};
