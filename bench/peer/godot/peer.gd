# Godot's side of the side-by-side physics benchmark: the workload of bench/peer/peer_bench.cpp
# on the same scene file, run headless with one physics step per frame:
#   godot3-server --path PROJECT -s res://peer.gd --fixed-fps 60 scene=FILE mode=MODE [hits=FILE]
# MODE: rays (each frame, every ray before the step; bodies may sleep), awake (no rays, bodies
# never sleep), sleep (no rays, bodies may sleep), empty (no scene: the frame's own cost) or
# settings (prints the physics server's sleeping settings, as its space holds them, and quits).
# Prints: RESULT mode=... us=... [call_us=...] [gap_us=...]
#   rays: microseconds per intersect_ray, and call_us the same call on a ray that meets nothing
#   (the script's and the binding's own cost)
#   settings: SETTINGS sleep_time=... sleep_linear=... sleep_angular=... (seconds, m/s, rad/s;
#   0 where the engine does not tell)
#   others: microseconds per frame spent from the end of _iteration to the start of _idle (the
#   physics step) plus from the end of _idle to the next _iteration (the state sync that moves
#   the nodes); the script subtracts the empty run's figure.
extends SceneTree

const FRAMES = 600
const RAY_LENGTH = 50.0

var mode = ""
var hits_path = ""
var rays = []
var frame = 0
var timed = 0.0
var count = 0
var call_timed = 0.0
var gap_timed = 0.0
var iteration_end = 0
var idle_end = 0
var hit_lines = []


func _init():
	var scene_path = ""
	for a in OS.get_cmdline_args():
		if a.begins_with("scene="):
			scene_path = a.substr(6, a.length())
		elif a.begins_with("mode="):
			mode = a.substr(5, a.length())
		elif a.begins_with("hits="):
			hits_path = a.substr(5, a.length())
	if not mode in ["rays", "awake", "sleep", "empty", "settings"]:
		printerr("peer.gd: mode must be rays, awake, sleep, empty or settings")
		quit(2)
		return
	if mode == "settings":
		var space = root.get_world().space
		print("SETTINGS sleep_time=%s sleep_linear=%s sleep_angular=%s" % [
				PhysicsServer.space_get_param(space, PhysicsServer.SPACE_PARAM_BODY_TIME_TO_SLEEP),
				PhysicsServer.space_get_param(space, PhysicsServer.SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD),
				PhysicsServer.space_get_param(space, PhysicsServer.SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD)])
		quit()
		return
	if mode != "empty" and not _build(scene_path):
		printerr("peer.gd: cannot read the scene " + scene_path)
		quit(1)


func _build(path):
	var f = File.new()
	if f.open(path, File.READ) != OK:
		return false
	var engine = ProjectSettings.get_setting("physics/3d/physics_engine")
	# Both engines should meet at the engine's friction 0.6: Bullet multiplies the two
	# materials' values, GodotPhysics takes the smaller.
	var material = PhysicsMaterial.new()
	material.friction = 0.6 if engine == "GodotPhysics" else sqrt(0.6)
	material.bounce = 0.0
	while not f.eof_reached():
		var w = f.get_line().split(" ", false)
		if w.size() == 0:
			continue
		if w[0] == "box":
			var body = StaticBody.new()
			body.physics_material_override = material
			body.transform = Transform(Basis(Quat(float(w[7]), float(w[8]), float(w[9]), float(w[10]))),
					Vector3(float(w[1]), float(w[2]), float(w[3])))
			var box = BoxShape.new()
			box.extents = Vector3(float(w[4]), float(w[5]), float(w[6])) * 0.5
			_add_shape(body, box)
		elif w[0] == "prop":
			var body = RigidBody.new()
			body.mass = 1.0
			body.physics_material_override = material
			body.can_sleep = mode != "awake"
			body.transform = Transform(Basis(), Vector3(float(w[2]), float(w[3]), float(w[4])))
			var shape
			if w[1] == "sphere":
				shape = SphereShape.new()
				shape.radius = float(w[5])
			else:
				shape = BoxShape.new()
				shape.extents = Vector3(float(w[5]), float(w[6]), float(w[7])) * 0.5
			_add_shape(body, shape)
		elif w[0] == "ray":
			var o = Vector3(float(w[1]), float(w[2]), float(w[3]))
			var d = Vector3(float(w[4]), float(w[5]), float(w[6]))
			rays.append([o, o + d * RAY_LENGTH])
	f.close()
	return rays.size() > 0


func _add_shape(body, shape):
	var cs = CollisionShape.new()
	cs.shape = shape
	body.add_child(cs)
	root.add_child(body)


func _iteration(_delta):
	var now = OS.get_ticks_usec()
	if frame > 0:
		gap_timed += now - idle_end
	if mode == "rays":
		var space = root.get_world().direct_space_state
		if frame == 0:
			for r in rays:
				var hit = space.intersect_ray(r[0], r[1])
				if hit.empty():
					hit_lines.append("0")
				else:
					hit_lines.append("1 %.6f" % r[0].distance_to(hit.position))
		else:
			var t0 = OS.get_ticks_usec()
			for r in rays:
				space.intersect_ray(r[0], r[1])
			var t1 = OS.get_ticks_usec()
			timed += t1 - t0
			count += rays.size()
			# The same calls on a ray far above the level: the call's own cost.
			var far_from = Vector3(0, 1000, 0)
			var far_to = Vector3(0, 1000 + RAY_LENGTH, 0)
			for r in rays:
				space.intersect_ray(far_from, far_to)
			call_timed += OS.get_ticks_usec() - t1
	frame += 1
	if frame == FRAMES + 1:
		_finish()
		quit()  # at the end of this frame
	iteration_end = OS.get_ticks_usec()
	return false


func _idle(_delta):
	var now = OS.get_ticks_usec()
	if frame > 1 or mode == "empty":
		gap_timed += now - iteration_end
	idle_end = OS.get_ticks_usec()
	return false


func _finish():
	if mode == "rays":
		print("RESULT mode=rays us=%.4f call_us=%.4f" % [timed / count, call_timed / count])
		if hits_path != "":
			var f = File.new()
			if f.open(hits_path, File.WRITE) == OK:
				for line in hit_lines:
					f.store_line(line)
				f.close()
	else:
		print("RESULT mode=%s us=%.4f" % [mode, gap_timed / (FRAMES - 1)])
