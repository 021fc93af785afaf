// Builds the game's interface in a scene: the root canvas (laid out for a 1080 × 1920 portrait
// screen), the event system, the five windows with their widgets and the heart template, and
// the UIManager that owns them. The scene composition and the tests call it.
#pragma once

#include <glm/vec2.hpp>

namespace engine {
class Scene;
class Transform;
}  // namespace engine

class UIManager;

class GameInterfaceBuilder {
public:
    /// Interface units of the root canvas (scaled to fit any screen).
    static constexpr glm::vec2 ReferenceResolution{1080.0f, 1920.0f};

    // Object names, for look-ups by name (Scene::Find).
    static constexpr const char* RootName = "GameInterface";
    static constexpr const char* EventSystemName = "EventSystem";
    static constexpr const char* LevelWindowName = "LevelWindow";
    /// The ambiance's named colour the level badges take.
    static constexpr const char* BadgeColorId = "Shade";
    static constexpr const char* InGameWindowName = "InGameWindow";
    static constexpr const char* TutorialWindowName = "TutorialWindow";
    static constexpr const char* WinWindowName = "WinWindow";
    static constexpr const char* LoseWindowName = "LoseWindow";
    /// The win window's button (it moves the game to the next level).
    static constexpr const char* NextButtonName = "NextButton";
    /// The lose window's button (it reloads the level).
    static constexpr const char* RetryButtonName = "RetryButton";
    static constexpr const char* HeartName = "Heart";

    /// Builds everything under a new root object (under `parent` when given) and returns the
    /// manager, on the root. The windows wait for UIManager::Init (the level window for
    /// InitLevelUI); the life widget then reads the character and the tuning through the game
    /// root, unless PlayerLifeUI::SetLifeSource gave it others.
    static UIManager& Build(engine::Scene& scene, engine::Transform* parent = nullptr);

    GameInterfaceBuilder() = delete;
};
