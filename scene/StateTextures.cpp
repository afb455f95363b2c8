#include "scene/StateTextures.h"

#include "simple/Log.h"
#include "simple/SString.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <memory>

CStateTextures::~CStateTextures()
{
    Stop();
}

void CStateTextures::Add(const std::string& materialName)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName);
    if (!material)
        return;
    auto& textures = Ogre::TextureManager::getSingleton();
    for (Ogre::Technique* technique : material->getTechniques())
        for (Ogre::Pass* pass : technique->getPasses())
            for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
            {
                const std::string& name = unit->getTextureName();
                const std::string& group = material->getGroup();
                if (name.empty())
                    continue;
                // Reading the material scripts declared the texture without loading it; left so,
                // the engine would read and decode it in the frame that first draws the state.
                Ogre::TexturePtr texture =
                    Ogre::static_pointer_cast<Ogre::Texture>(textures.createOrRetrieve(name, group).first);
                if (texture->isLoaded() || texture->isLoading())
                    continue; // its image, or a placeholder whose image is on its way

                // White is the fill: until its image arrives the state shows in its colour. The
                // texture keeps its mipmap settings (with none asked for, the engine would not
                // make the levels of the picture that replaces it, and the state would draw black).
                Ogre::uint8 white = 255;
                Ogre::Image placeholder;
                placeholder.loadDynamicImage(&white, 1, 1, Ogre::PF_L8);
                texture->loadImage(placeholder);

                SJob job;
                job.name = name;
                job.group = group;
                Ogre::DataStreamPtr file = Ogre::ResourceGroupManager::getSingleton().openResource(name, group);
                job.file = std::make_shared<Ogre::MemoryDataStream>(file);
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_stopping)
                    return;
                m_queued.push_back(std::move(job));
                if (!m_worker.joinable())
                    m_worker = std::thread(&CStateTextures::Decode, this);
                m_wake.notify_one();
            }
}

void CStateTextures::Decode()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        m_wake.wait(hold, [this] { return m_stopping || !m_queued.empty(); });
        if (m_stopping)
            return;
        SJob job = std::move(m_queued.front());
        m_queued.pop_front();
        ++m_decoding;
        hold.unlock();
        try
        {
            const std::string& name = job.name;
            job.image.load(job.file, name.substr(name.find_last_of('.') + 1));
            job.decoded = true;
        }
        catch (const Ogre::Exception&)
        {
            // Reported on the window thread; the state keeps its plain fill.
        }
        job.file.reset();
        hold.lock();
        --m_decoding;
        m_decoded.push_back(std::move(job));
    }
}

bool CStateTextures::FrameStarted()
{
    SJob job;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_decoded.empty())
            return false;
        job = std::move(m_decoded.front());
        m_decoded.pop_front();
    }
    if (!job.decoded)
    {
        Simple::LogLine(Simple::FormatString("CStateTextures - Could not decode %s", job.name.c_str()).c_str());
        return false;
    }
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(job.name, job.group);
    if (!texture)
        return false;
    texture->unload();
    texture->setNumMipmaps(Ogre::MIP_UNLIMITED);
    texture->loadImage(job.image);
    return true;
}

bool CStateTextures::Pending()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_queued.empty() || !m_decoded.empty() || m_decoding > 0;
}

void CStateTextures::Stop()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        m_queued.clear();
        m_decoded.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}
