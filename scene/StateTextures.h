// The state textures, loaded without holding up the window thread. The engine would read and
// decode a material's textures in the frame that first draws it, all at once; instead each
// texture is first a single white texel (the lighting program then shows the state's fill,
// without outline or name), its file is decoded on a worker thread, and the finished images
// replace the placeholders one a frame.
#pragma once

#include <OgreImage.h>
#include <OgreDataStream.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CStateTextures
{
public:
    CStateTextures() = default;
    CStateTextures(const CStateTextures&) = delete;
    CStateTextures& operator=(const CStateTextures&) = delete;
    ~CStateTextures();

    // Window thread. Puts a placeholder under every texture of the material that the engine
    // has not loaded yet and queues its file for decoding. Throws the engine's exception
    // when the material or a file cannot be found.
    void Add(const std::string& materialName);

    // Window thread, once a frame before drawing: replaces at most one placeholder by its
    // decoded image. Returns whether one was replaced.
    bool FrameStarted();

    // Window thread: whether textures are still queued, being decoded or waiting.
    bool Pending();

    // Window thread: drops what is queued and waits for the worker, which finishes at most
    // the one image it is decoding. Must run before the engine root goes.
    void Stop();

private:
    struct SJob
    {
        std::string name;
        std::string group;
        Ogre::DataStreamPtr file; // the whole file, read on the window thread
        Ogre::Image image;        // decoded by the worker
        bool decoded = false;
    };

    void Decode();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<SJob> m_queued;  // guarded by m_lock
    std::deque<SJob> m_decoded; // guarded by m_lock
    int m_decoding = 0;         // guarded by m_lock
    bool m_stopping = false;    // guarded by m_lock
    std::thread m_worker;       // started with the first texture
};
