# The game's tower as Godot draws it: 54 wooden blocks in 18 layers of three
# (each a rigid body on a static plinth), one sun and an ambient light, the
# camera at the game's start view, and a HUD of two panels, a round button
# and two short texts at 640 x 960. Prints the median frame time of 300
# frames after the first 30 and quits (with TOWER_SCREENSHOT=FILE, a PNG of
# the last frame first).
extends Spatial

const LAYERS = 18
const LAYER_HEIGHT = 0.58
const UNIT = LAYER_HEIGHT / 0.6
const LENGTH = 3 * UNIT
const BLOCK_WIDTH = 0.9833 * UNIT
const WARM_UP = 30
const FRAMES = 300

var times = []
var last = -1
var frame = 0

func wood_texture():
	var image = Image.new()
	image.create(64, 32, false, Image.FORMAT_RGB8)
	image.lock()
	for y in range(32):
		for x in range(64):
			var grain = 0.85 + 0.15 * sin(x * 0.7 + sin(y * 0.9) * 2.0)
			image.set_pixel(x, y, Color(0.80 * grain, 0.58 * grain, 0.34 * grain))
	image.unlock()
	var texture = ImageTexture.new()
	texture.create_from_image(image)
	return texture

func _ready():
	var material = SpatialMaterial.new()
	material.albedo_texture = wood_texture()
	var block_mesh = CubeMesh.new()
	block_mesh.size = Vector3(LENGTH, LAYER_HEIGHT, BLOCK_WIDTH)
	var block_shape = BoxShape.new()
	block_shape.extents = block_mesh.size * 0.5
	for layer in range(LAYERS):
		for i in range(3):
			var body = RigidBody.new()
			var offset = (i - 1) * UNIT
			var y = 0.5 * LAYER_HEIGHT + layer * LAYER_HEIGHT
			body.translation = Vector3(0, y, offset) if layer % 2 == 0 else Vector3(offset, y, 0)
			if layer % 2 == 1:
				body.rotation_degrees = Vector3(0, 90, 0)
			var shape = CollisionShape.new()
			shape.shape = block_shape
			body.add_child(shape)
			var mesh = MeshInstance.new()
			mesh.mesh = block_mesh
			mesh.material_override = material
			body.add_child(mesh)
			add_child(body)
	var plinth = StaticBody.new()
	var plinth_mesh = MeshInstance.new()
	plinth_mesh.mesh = CubeMesh.new()
	plinth_mesh.mesh.size = Vector3(6, 1, 6)
	plinth_mesh.material_override = material
	plinth.translation = Vector3(0, -0.5, 0)
	var plinth_shape = CollisionShape.new()
	plinth_shape.shape = BoxShape.new()
	plinth_shape.shape.extents = Vector3(3, 0.5, 3)
	plinth.add_child(plinth_shape)
	plinth.add_child(plinth_mesh)
	add_child(plinth)

	var sun = DirectionalLight.new()
	sun.light_energy = 0.76
	sun.rotation_degrees = Vector3(0, 90, 0)
	add_child(sun)
	var environment = Environment.new()
	environment.background_mode = Environment.BG_COLOR
	environment.background_color = Color(0.55, 0.74, 0.93)
	environment.ambient_light_color = Color(0.95, 0.95, 0.95)
	environment.ambient_light_energy = 0.5
	var world = WorldEnvironment.new()
	world.environment = environment
	add_child(world)

	var camera = Camera.new()
	camera.fov = 60
	var yaw = deg2rad(225.0)
	var pitch = deg2rad(12.0)
	var target = Vector3(0, 5, 0)
	var eye = target - 13.5 * Vector3(cos(pitch) * sin(yaw), -sin(pitch), cos(pitch) * cos(yaw))
	camera.look_at_from_position(eye, target, Vector3.UP)
	add_child(camera)
	camera.current = true

	var hud = CanvasLayer.new()
	add_child(hud)
	for rect in [Rect2(0, 0, 204, 86), Rect2(436, 0, 204, 87), Rect2(10, 870, 80, 80)]:
		var panel = ColorRect.new()
		panel.color = Color(0.7, 0.5, 0.3, 0.95)
		panel.rect_position = rect.position
		panel.rect_size = rect.size
		hud.add_child(panel)
	for text in [["18", Vector2(130, 30)], ["00:01", Vector2(448, 50)]]:
		var label = Label.new()
		label.text = text[0]
		label.rect_position = text[1]
		hud.add_child(label)

func _process(_delta):
	var now = OS.get_ticks_usec()
	frame += 1
	if last >= 0 and frame > WARM_UP:
		times.append((now - last) / 1000.0)
	last = now
	if times.size() >= FRAMES:
		times.sort()
		print("Frame time over %d frames after the first %d: median %.3f ms" % [FRAMES, WARM_UP, times[FRAMES / 2]])
		# A picture of the last frame, to compare with the game's.
		var shot = OS.get_environment("TOWER_SCREENSHOT")
		if shot != "":
			var image = get_viewport().get_texture().get_data()
			image.flip_y()
			image.save_png(shot)
		get_tree().quit()
