#pragma once
// Pictures served over HTTP on this machine for the tests of downloaded profile pictures: PNGs of
// a chosen size and colour, or any bytes, each at a path (or at every path a pattern matches);
// every other path answers 404. It counts the requests of each path. Needs engine_render and
// httplib.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/render/Png.h"
#include "engine/render/Raster.h"
#include "tests/common/ScratchDir.h"

namespace golf::test {

class PictureServer {
public:
    PictureServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureServer() {
        server_.stop();
        thread_.join();
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    // A w x h picture of one colour (0xAABBGGRR) at `pattern` (a path, or a regular expression
    // of paths).
    void Picture(const std::string& pattern, int w, int h, uint32_t rgba = 0xff3366ccu) { Bytes(pattern, Png(w, h, rgba), "image/png"); }
    void Bytes(const std::string& pattern, std::string body, const std::string& type = "application/octet-stream") {
        server_.Get(pattern, [this, body = std::move(body), type](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                ++requests_[req.path];
            }
            res.set_content(body, type.c_str());
        });
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }
    // Requests of every path served.
    int Requests() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : requests_) n += count;
        return n;
    }
    // "path: count" of each path asked for, one a line.
    std::string Report() {
        std::lock_guard lock(mutex_);
        std::string out;
        for (const auto& [path, count] : requests_) out += "\n  " + path + ": " + std::to_string(count);
        return out;
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }

    // The bytes of a PNG file of one colour.
    std::string Png(int w, int h, uint32_t rgba) {
        engine::RenderImage img;
        img.Resize(w, h);
        std::fill(img.pixels.begin(), img.pixels.end(), rgba);
        const std::string path =
            (dir_.Path() / ("p" + std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(rgba) + ".png")).string();
        engine::SavePng(img, path);
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

private:
    ScratchDir dir_{"golf-pictures"};
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, int> requests_;
};

}  // namespace golf::test
