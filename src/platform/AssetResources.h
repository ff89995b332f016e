#pragma once

#include "platform/PhotoLibrary.h"

#include <QList>

#include <algorithm>

// The moving part of a Live Photo marks the whole asset as one the archive leaves alone.
inline bool isLivePhoto(const QList<AssetResource> &resources) {
    return std::any_of(resources.begin(), resources.end(),
                       [](const AssetResource &r) { return r.type == ResourceType::PairedVideo; });
}

// The asset's original: the first video resource of a video, the first photo
// resource of anything else. Null when there is none.
inline const AssetResource *mainResource(const PhotoAsset &asset, const QList<AssetResource> &resources) {
    const ResourceType wanted =
        asset.mediaType == MediaType::Video ? ResourceType::Video : ResourceType::Photo;
    for (const AssetResource &resource : resources) {
        if (resource.type == wanted)
            return &resource;
    }
    return nullptr;
}

// The full-size renderings of an edited photo or video, which the archive keeps beside the
// original. (A Live Photo's edited motion goes with its motion, which it leaves alone.)
inline QList<AssetResource> renderings(const QList<AssetResource> &resources) {
    QList<AssetResource> found;
    for (const AssetResource &resource : resources) {
        if (resource.type == ResourceType::FullSizePhoto || resource.type == ResourceType::FullSizeVideo)
            found.append(resource);
    }
    return found;
}

// The asset's RAW originals beside its main one (the RAW of a RAW+JPEG pair).
inline QList<AssetResource> rawOriginals(const QList<AssetResource> &resources) {
    QList<AssetResource> raws;
    for (const AssetResource &resource : resources) {
        if (resource.type == ResourceType::AlternatePhoto)
            raws.append(resource);
    }
    return raws;
}
