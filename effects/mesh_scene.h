#pragma once
#include <span>

#include "assets/data_files.h"
#include "assets/sv.h"
#include "base/picture_area.h"
#include "base/vecmath.h"
#include "effects/scene.h"

// What tells the two mesh scenes apart.
struct MeshInstance {
    DataFile file;
    float rateX, rateY, rateZ;   // radians per second of the angles about x, y and z
    float scale;                 // projection scale
    float red, green, blue;      // colour multipliers of the lighting intensity
};

constexpr int meshInstanceCount = 2;
// 0: feto2.sv (registry scene 2); 1: 26.sv (registry scene 3).
extern const MeshInstance meshInstances[meshInstanceCount];
// Each instance's mesh: null until its init has loaded it, and for good if that failed.
extern Mesh* meshSlots[meshInstanceCount];
// Shared by both instances: an update writes it, the render right after reads it.
extern Mat3 meshRotation;

// A vertex whose distance in front of the eye (rotated z + 256) is at most this makes its
// face invisible: projecting it would divide by nothing or flip it through the eye.
constexpr double nearestEyeDistance = 1.0 / 1024;

// The flat colour of a face lit with intensity (> 0): each channel the nearest integer (ties
// to even) to intensity times its multiplier, low 8 bits kept.
Pixel faceColour(float intensity, const MeshInstance& instance);
// Loads the instance's mesh file into its slot, or says on stderr why it cannot.
void loadMeshInstance(int instance);
// meshRotation for demo time timeSeconds at the instance's rates (identity at 0).
void updateMesh(int instance, float timeSeconds);
// Draws the instance's mesh into the 256x256 window: clear to 0x2F1F3F, project, sort by
// mean depth, then fill the faces lit from the front, far to near. With no mesh loaded,
// only the clear. Fills every work array of the mesh for all its vertices and faces.
void renderMesh(int instance, Pixel* effectWindow);
// What the instance's last render changed in a window that held its render before: where
// its faces were then (cleared now) and where they are now.
std::span<const PictureArea> meshRenderChanged(int instance);

// A registry scene of mesh instance Instance; the object holds nothing itself.
template <int Instance>
struct MeshScene : Scene {
    void init() override { loadMeshInstance(Instance); }
    void update(float timeSeconds) override { updateMesh(Instance, timeSeconds); }
    void render(Pixel* effectWindow) override { renderMesh(Instance, effectWindow); }
};
