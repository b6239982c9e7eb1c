/*
 * Checks how the settings of collider components and physic materials reach the kit's scene. Each
 * test builds game objects through the fixture, changes a transform, collider, body or material,
 * and then reads the result back from the component, from Scene(), from a ray cast or from the
 * messages counted in m_Log. Most changes are checked without running a frame, so the setters
 * themselves have to bring the scene up to date. Handles and actors taken from a component serve
 * to look at the same shape or body from the scene's side.
 */
#include "PhysicsTestFixture.h"

#include "Runtime/Dynamics/RaycastHit.h"
#include "support/MathMatchers.h"

#include <cmath>

namespace MirelTest
{
namespace
{

// The alias gives these tests a suite name of their own while they use the plain fixture. A suite
// that needs extra setup has to derive a class instead.
typedef PhysicsTest ColliderTest;

TEST_F(ColliderTest, BoxExtentsFollowTheWorldScaleWhateverItsSign)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 2, 3), false);
    TransformOf(box)->SetLocalScale(Vector3f(2, 2, -1));
    // Half extents are half the size times the absolute scale on each axis: 1 * 2 / 2 = 1, 2 * 2 /
    // 2 = 2 and 3 * |-1| / 2 = 1.5. A negative scale must not give a negative extent.
    EXPECT_TRUE(Near(Vector3f(1, 2, 1.5f), Box(box)->GetHalfExtents()));
    EXPECT_TRUE(Near(Vector3f(1, 2, 1.5f), Scene().GetBoxDimensions(Box(box)->GetShapeIfExists())))
        << "a scale change reaches the shape";
}

TEST_F(ColliderTest, ComponentsAddedBesideAMeshFitIt)
{
    // A 2 x 4 x 6 mesh centred off the origin.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    // Two opposite corners are enough for the bounds. They give a size of (2, 4, 6) and a centre
    // of (0.5, 1, -2), from which the numbers below follow.
    const Vector3f corners[2] = {Vector3f(-0.5f, -1, -5), Vector3f(1.5f, 3, 1)};
    mesh->SetVertices(corners, 2);
    mesh->RecalculateBounds();

    GameObject* fitted = NewObject("Fitted", Vector3f(0, 0, 0));
    // The filter gets its mesh before the collider, joint and controller are added, because
    // nothing after the Add asks them to fit themselves again.
    static_cast<MeshFilter*>(Add(fitted, MeshFilter::kClassID))->SetSharedMesh(mesh);
    BoxCollider* box = static_cast<BoxCollider*>(Add(fitted, BoxCollider::kClassID));
    EXPECT_TRUE(Near(Vector3f(2, 4, 6), box->GetSize()));
    EXPECT_TRUE(Near(Vector3f(0.5f, 1, -2), box->GetCenter()));
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), Scene().GetBoxDimensions(box->GetShapeIfExists()))) << "the shape too";
    Joint* joint = static_cast<Joint*>(Add(fitted, HingeJoint::kClassID));
    // The height is the centre plus half the size, 1 + 2 = 3. Only y is taken from the bounds: x
    // and z stay 0 although the mesh is centred at 0.5 and -2 there.
    EXPECT_TRUE(Near(Vector3f(0, 3, 0), joint->GetAnchor())) << "a joint hangs from the top";

    GameObject* walker = NewObject("Walker", Vector3f(0, 0, 0));
    static_cast<MeshFilter*>(Add(walker, MeshFilter::kClassID))->SetSharedMesh(mesh);
    CharacterController* controller = static_cast<CharacterController*>(Add(walker, CharacterController::kClassID));
    // Radius and height are measured from the object's origin to the far side of the bounds, not
    // from the centre of the mesh. Along x that is 1.5 and along z it is 1, and the larger one
    // wins.
    EXPECT_FLOAT_EQ(1.5f, controller->GetRadius()) << "max(0.5 + 1, -2 + 3)";
    EXPECT_FLOAT_EQ(6.0f, controller->GetHeight()) << "2 (1 + 2)";

    GameObject* bare = NewObject("Bare", Vector3f(0, 0, 0));
    Add(bare, MeshFilter::kClassID);
    box = static_cast<BoxCollider*>(Add(bare, BoxCollider::kClassID));
    EXPECT_TRUE(Near(Vector3f(1, 1, 1), box->GetSize())) << "a filter without a mesh gives no bounds";
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), box->GetCenter()));
    joint = static_cast<Joint*>(Add(bare, HingeJoint::kClassID));
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), joint->GetAnchor()));
    // This controller sits on an object with no mesh filter at all, so both ways of lacking bounds
    // are covered: a filter without a mesh above, and no filter here. Both must leave the default
    // sizes.
    controller = static_cast<CharacterController*>(
        Add(NewObject("BareWalker", Vector3f(0, 0, 0)), CharacterController::kClassID));
    EXPECT_FLOAT_EQ(0.5f, controller->GetRadius());
    EXPECT_FLOAT_EQ(2.0f, controller->GetHeight());
}

TEST_F(ColliderTest, AStaticColliderFollowsItsTransformAndCentre)
{
    GameObject* wall = NewBox("Wall", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    RaycastHit hit;
    // No frame runs between the move and the ray, so the static shape has to follow the transform
    // at once. The ray starts 5 above the wall and is 10 long, which takes it right through.
    TransformOf(wall)->SetPosition(Vector3f(10, 0, 0));
    ASSERT_TRUE(m_Physics->Raycast(Vector3f(10, 5, 0), Vector3f(0, -1, 0), 10.0f, hit, -1));
    EXPECT_EQ(Box(wall), hit.collider);
    EXPECT_FALSE(m_Physics->Raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, hit, -1))
        << "gone from the old place";
    // The centre is local to the object, so the box now stands at (10, 0, 4). It is 1 wide, so a
    // ray at z = 4 would miss it at its old centre.
    Box(wall)->SetCenter(Vector3f(0, 0, 4));
    EXPECT_TRUE(m_Physics->Raycast(Vector3f(10, 5, 4), Vector3f(0, -1, 0), 10.0f, hit, -1)) << "the centre moves it";
}

TEST_F(ColliderTest, ADegenerateBoxIsRefusedWithItsMessage)
{
    GameObject* box = NewObject("Flat", Vector3f(0, 0, 0));
    BoxCollider* collider = static_cast<BoxCollider*>(Add(box, BoxCollider::kClassID));
    collider->SetSize(Vector3f(1, 0, 1));
    // The message is counted over the resize and this rebuild together, and must appear once in
    // all.
    collider->ReCreate();
    EXPECT_FALSE(collider->GetShapeIfExists());
    EXPECT_EQ(1, m_Log.Count("This collider has some illegal parameters. Choose 'Reset' in the component popup menu "
                             "to fix it."));
}

TEST_F(ColliderTest, ANaNCentreIsRefusedWithItsMessage)
{
    GameObject* block = NewBox("Block", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    // The handle is taken while the shape is still good, so that the pose check below looks at
    // that same shape after the refused change.
    const PhysicsShapeHandle shape = Box(block)->GetShapeIfExists();
    ASSERT_TRUE(shape);
    // A refused centre leaves the live shape where it was. The component still keeps the NaN,
    // which is why the rebuild further down fails as well.
    Box(block)->SetCenter(Vector3f(std::nanf(""), 0, 0));
    EXPECT_EQ(1, m_Log.Count("Invalid parameter because it was infinity or nan."));
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), Scene().GetShapeLocalPose(shape).position)) << "the old pose is kept";

    Box(block)->ReCreate();
    // The log is not cleared in between, so 2 means one message from the setter and one more from
    // the rebuild.
    EXPECT_EQ(2, m_Log.Count("Invalid parameter because it was infinity or nan."));
    EXPECT_FALSE(Box(block)->GetShapeIfExists()) << "no shape is made at a NaN place";
    // The body now has no shape at all. Stepping it must simply work, so there is no expectation
    // after the frame.
    Frame(0.02);
}

TEST_F(ColliderTest, ChildCollidersMakeOneCompoundBodyAndMovingOneReposesItsShape)
{
    GameObject* body = NewObject("Body", Vector3f(0, 0, 0));
    Add(body, Rigidbody::kClassID);
    GameObject* left = NewBox("Left", Vector3f(-1, 0, 0), Vector3f(1, 1, 1), false, body);
    GameObject* right = NewBox("Right", Vector3f(1, 0, 0), Vector3f(1, 1, 1), false, body);
    Body(body)->SetMass(2.0f);
    const PhysicsActorHandle actor = Body(body)->GetActor();
    ASSERT_EQ(2u, Scene().GetShapeCount(actor));
    EXPECT_EQ(Body(body), Box(left)->GetAttachedRigidbody());
    EXPECT_EQ(Body(body), Box(right)->GetAttachedRigidbody());
    // Two equal boxes at x = -1 and x = 1 balance at 0, so the centre of mass comes from the
    // children's shapes.
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), Body(body)->GetCenterOfMass()));

    TransformOf(right)->SetLocalPosition(Vector3f(3, 0, 0));
    // The shape's pose is relative to the body's actor, and the body stands at the origin, so the
    // child's local position shows up unchanged. The centre of mass then becomes (-1 + 3) / 2 = 1.
    EXPECT_TRUE(Near(Vector3f(3, 0, 0), Scene().GetShapeLocalPose(Box(right)->GetShapeIfExists()).position));
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), Body(body)->GetCenterOfMass())) << "the mass properties follow";
}

TEST_F(ColliderTest, ReparentingMovesTheShapeToTheNewBody)
{
    GameObject* first = NewBox("First", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    GameObject* second = NewBox("Second", Vector3f(5, 0, 0), Vector3f(1, 1, 1), true);
    GameObject* child = NewBox("Child", Vector3f(0, 2, 0), Vector3f(1, 1, 1), false, first);
    ASSERT_EQ(Body(first), Box(child)->GetAttachedRigidbody());
    TransformOf(child)->SetParent(TransformOf(second));
    EXPECT_EQ(Body(second), Box(child)->GetAttachedRigidbody());
    // The counts show that the shape has really left the first actor: one shape is the body's own
    // box, and the second body has its own box plus the child's.
    EXPECT_EQ(1u, Scene().GetShapeCount(Body(first)->GetActor()));
    EXPECT_EQ(2u, Scene().GetShapeCount(Body(second)->GetActor()));
    TransformOf(child)->SetParent(nullptr);
    EXPECT_EQ(nullptr, Box(child)->GetAttachedRigidbody()) << "without a body above it becomes static";
    EXPECT_TRUE(Box(child)->GetShapeIfExists());
}

TEST_F(ColliderTest, AStaticColliderJoinsABodyAddedAboveIt)
{
    GameObject* parent = NewObject("Parent", Vector3f(0, 0, 0));
    GameObject* child = NewBox("Child", Vector3f(0, 1, 0), Vector3f(1, 1, 1), false, parent);
    ASSERT_EQ(nullptr, Box(child)->GetAttachedRigidbody());
    EXPECT_EQ(1u, Scene().GetStaticShapeCount());
    // The body is added while the parent is inactive, so the child's collider has to find it when
    // the hierarchy is activated again. Its shape then belongs to the body's actor and no longer
    // counts as static.
    parent->Deactivate();
    Add(parent, Rigidbody::kClassID);
    parent->Activate();
    EXPECT_EQ(Body(parent), Box(child)->GetAttachedRigidbody());
    EXPECT_EQ(0u, Scene().GetStaticShapeCount());
}

TEST_F(ColliderTest, ATriggerWithRaycastsNotHittingTriggersLetsRaysThrough)
{
    m_Physics->SetRaycastsHitTriggers(false);
    GameObject* block = NewBox("Block", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    RaycastHit hit;
    ASSERT_TRUE(m_Physics->Raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, hit, -1));
    // The flag is changed on a live collider, and the very ray that hit a moment ago must now
    // pass.
    Box(block)->SetIsTrigger(true);
    EXPECT_FALSE(m_Physics->Raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, hit, -1));
    // Turned back on so that the value set at the top does not last beyond this test.
    m_Physics->SetRaycastsHitTriggers(true);
}

TEST_F(ColliderTest, SingleColliderRaycastAndClosestPointOnBounds)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
    // This box fills y from 2.5 to 3.5, right in the path of the ray. A ray cast through the whole
    // scene would stop there first.
    NewBox("InFront", Vector3f(0, 3, 0), Vector3f(1, 1, 1), false);
    RaycastHit hit;
    ASSERT_TRUE(Box(box)->Raycast(Vector3f(0, 10, 0), Vector3f(0, -1, 0), std::numeric_limits<float>::infinity(), hit))
        << "the other box in front does not count";
    EXPECT_EQ(Box(box), hit.collider);
    // The ray starts at y = 10 and the top of the box is at y = 1, which leaves 9. An infinite
    // length must be accepted and still give a finite distance.
    EXPECT_NEAR(9.0f, hit.distance, 1e-2f);
    // Each coordinate is clamped to the bounds, here -1 to 1: both 5s become 1 and 0.5 stays. A
    // point inside is returned as it is.
    EXPECT_TRUE(Near(Vector3f(1, 1, 0.5f), Box(box)->ClosestPointOnBounds(Vector3f(5, 5, 0.5f)), 1e-3f));
    EXPECT_TRUE(Near(Vector3f(0.2f, 0, 0), Box(box)->ClosestPointOnBounds(Vector3f(0.2f, 0, 0)))) << "inside";
}

TEST_F(ColliderTest, AMaterialReadFromAColliderIsItsOwnCopy)
{
    PhysicMaterial* wood = static_cast<PhysicMaterial*>(Object::Produce(PhysicMaterial::kClassID));
    wood->Reset();
    wood->SetName("Wood");
    wood->SetDynamicFriction(0.25f);
    // The values are set between Reset and this call, so the material wakes with its own friction
    // and not with the defaults.
    wood->AwakeObject(0);
    GameObject* first = NewBox("First", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    GameObject* second = NewBox("Second", Vector3f(3, 0, 0), Vector3f(1, 1, 1), false);
    Box(first)->SetMaterial(PPtr<PhysicMaterial>(wood));
    Box(second)->SetMaterial(PPtr<PhysicMaterial>(wood));

    PhysicMaterial* copy = Box(first)->GetMaterialInstance();
    ASSERT_NE(wood, copy);
    EXPECT_STREQ("Wood (Instance)", copy->GetName());
    EXPECT_EQ(Box(first)->GetInstanceID(), copy->GetOwner());
    EXPECT_FLOAT_EQ(0.25f, copy->GetDynamicFriction());
    EXPECT_EQ(copy, Box(first)->GetMaterialInstance()) << "the second read gives the same copy";
    // The copy must also be the material the shape uses. Otherwise changes made to it through the
    // component would have no effect in the scene.
    EXPECT_EQ(copy->GetMaterialIndex(), Scene().GetShapeMaterial(Box(first)->GetShapeIfExists()));
    PhysicMaterial* other = Box(second)->GetMaterialInstance();
    EXPECT_NE(copy, other) << "another collider gets a copy of its own";

    // A collider that was given no material still hands out a copy, made from the default one and
    // named after it.
    GameObject* plain = NewBox("Plain", Vector3f(6, 0, 0), Vector3f(1, 1, 1), false);
    EXPECT_STREQ("Default (Instance)", Box(plain)->GetMaterialInstance()->GetName());
}

TEST_F(ColliderTest, MaterialValuesReachTheKit)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(PhysicMaterial::kClassID));
    material->Reset();
    material->SetBounciness(1.7f);
    material->SetFrictionDirection2(Vector3f(0, 0.05f, 0));
    material->AwakeObject(0);
    PhysicsMaterialDesc desc = Scene().SaveMaterial(material->GetMaterialIndex());
    EXPECT_FLOAT_EQ(1.0f, desc.restitution) << "clamped for the kit";
    EXPECT_FLOAT_EQ(1.7f, material->GetBounciness()) << "kept in the member";
    EXPECT_EQ(0u, desc.flags & kPhysicsMaterialAnisotropic) << "shorter than 0.1: isotropic";
    // The direction is now 2 long, past the limit of 0.1, so the flag appears and the kit receives
    // the direction at unit length. The description is a snapshot and has to be saved again to
    // show this.
    material->SetFrictionDirection2(Vector3f(0, 2, 0));
    desc = Scene().SaveMaterial(material->GetMaterialIndex());
    EXPECT_EQ(uint32_t(kPhysicsMaterialAnisotropic), desc.flags & kPhysicsMaterialAnisotropic);
    EXPECT_TRUE(Near(Vector3f(0, 1, 0), desc.dirOfAnisotropy));
}

TEST_F(ColliderTest, CombineModesOfTheDefaultMaterialReachTheSceneAtOnce)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(PhysicMaterial::kClassID));
    material->Reset();
    material->SetDynamicFriction(0.2f);
    material->AwakeObject(0);
    // The default material is the scene's material 0, so its values are read from that index and
    // not from the material's own.
    m_Physics->SetDefaultMaterial(material);
    EXPECT_FLOAT_EQ(0.2f, Scene().SaveMaterial(0).dynamicFriction);
    material->SetFrictionCombine(1);
    EXPECT_EQ(PhysicsCombineMode::Minimum, Scene().SaveMaterial(0).frictionCombineMode);
    material->SetBounceCombine(3);
    EXPECT_EQ(PhysicsCombineMode::Maximum, Scene().SaveMaterial(0).restitutionCombineMode);
    // The default is cleared again so that the material made here does not stay in use after the
    // test.
    m_Physics->SetDefaultMaterial(nullptr);
}

} // namespace
} // namespace MirelTest
